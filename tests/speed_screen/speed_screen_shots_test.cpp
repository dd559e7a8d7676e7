// The speed-test screen as a user sees it in each phase, on the phone and
// the tablet: something is drawn and no text is cut or runs into another.
#include "tests/speed_screen/SpeedScene.h"
#include "tests/support/LabelLayoutCheck.h"
#include "tests/support/ScreenTest.h"

#include <gtest/gtest.h>

namespace quovan {
namespace {

// The model is one shared object, so what one scene leaves in it is still there for the next.
TarvikTcpSpeed& driver() { return TarvikTcpSpeed::defaultModel(); }
int trace(TarvikLibMainVC* s, int phase) { return s->VazTraceUpdateStatusForHop(VazTrace::defaultTrace(), phase, nullptr); }

TEST(SpeedScreenShots, EveryPhaseInBothIdioms)
{
    // Results left in the shared model by an earlier test would otherwise show up in the idle
    // shot.
    driver().setResults(std::nullopt);
    for (int idiom : {int(UIUserInterfaceIdiomPhone), int(UIUserInterfaceIdiomPad)})
    for (bool smallest : {false, true}) {
        // Four passes are named phone, phone_smallest, pad and pad_smallest; the trace shot of the
        // last is speed_screen_pad_smallest_trace.
        const QString name = QString::fromLatin1(idiom == UIUserInterfaceIdiomPad ? "pad" : "phone") +
                             QString::fromLatin1(smallest ? "_smallest" : "");
        SpeedScene scene(idiom);
        // The resize comes before the first check, so each phase is laid out at the smallest size
        // too.
        if (smallest)
            scene.window->setFrame(CGRect(QPointF(0, 0), UIWindow::minimumSizeForIdiom(idiom)));
        TarvikLibMainVC* s = scene.screen();
        // Events are settled before the grab, so the picture shows the finished layout. With no
        // texts given, the labels of the whole window are checked.
        auto check = [&](const QString& phase, QWidget* texts = nullptr) {
            settle();
            const QImage shot = grabView(scene.window.get());
            saveScreenshotIfAsked(shot, QStringLiteral("speed_screen_%1_%2").arg(name, phase));
            EXPECT_FALSE(isBlankImage(shot)) << phase.toStdString();
            EXPECT_GT(distinctColours(shot), 8) << phase.toStdString();
            EXPECT_TRUE(labelsFit(texts ? texts : scene.window.get())) << name.toStdString() << " " << phase.toStdString();
        };
        check(QStringLiteral("idle"));

        report(s, 1);
        report(s, 10);
        // No real test runs behind the screen, so the cells are filled by hand between the status
        // reports.
        s->pingCell()->valLbl->setText(QStringLiteral("12"));
        report(s, 30);
        // The value is in bytes per second: 3.1e6 is 24.8 Mbit/s.
        s->meterCell()->updateValue(3.1e6f, 0);
        s->meterCell()->progress->setProgress(0.6f);
        s->meterCell()->statusLbl->setText(QStringLiteral("Connecting..."));
        s->uploadCell()->updateValue(3.1e6f, 0);
        check(QStringLiteral("upload"));

        trace(s, 1);
        s->traceProgCell()->valLbl->setText(QStringLiteral("7 Hops"));
        s->traceProgCell()->progress->setProgress(0.3f);
        check(QStringLiteral("trace"));

        trace(s, 8);
        s->downloadCell()->updateValue(1.25e9f, 0); // 10 Gbit/s
        // The reply must be in the model before status 41 tells the screen that it has arrived.
        driver().setSubmitResponse(QVariantMap{{"star_overall", 7}, {"text_overall", "Faster than most on this network"}});
        report(s, 41);
        check(QStringLiteral("finished"));

        s->shareButton()->trigger();
        ASSERT_NE(s->popMenu(), nullptr);
        // The menu lies over the screen: its own texts must fit.
        check(QStringLiteral("share_menu"), s->shareVC()->view());
        s->popMenu()->dismiss();
        settle();
    }
}

} // namespace
} // namespace quovan
