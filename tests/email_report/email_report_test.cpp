#include "platform/foundation/Clock.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Resources.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SendCommands.h"
#include "tests/support/SummaryScene.h"
#include "tests/support/UsageFixture.h"
#include "usage/model/QuovanIfaModel.h"
#include "usage/screens/QuovanEmailReport.h"
#include "usage/screens/QuovanEmailVC.h"
#include "usage/screens/QuovanSummaryVC.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quovan {

TEST(EmailTemplate, OnePassFillAndPlaceholderCount)
{
    EXPECT_EQ(fillFormat("a %@ b %@ 100%%", {"x%@", "<y>"}), QString("a x%@ b <y> 100%"));
    EXPECT_FALSE(fillFormat("%@ %@", {"one"}));
    EXPECT_FALSE(fillFormat("%@", {"one", "two"}));
    EXPECT_EQ(fillFormat("50% off %d", {}), QString("50% off %d")); // only %@ and %% are special
    EXPECT_EQ(htmlEscaped("<b>Tom & \"Jerry\"</b>"), QString("&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"));
    EXPECT_EQ(formatText("%.02f%% of %@ Total Plan", {50.0, "2048.00 MB"}), QString("50.00% of 2048.00 MB Total Plan"));
    EXPECT_FALSE(formatText("%@ of %d days", {"5th"}));
}

class EmailReportTest : public ::testing::Test {
protected:
    UsageBench bench;
    void SetUp() override
    {
        Calendar::setTimeZoneForTesting(QTimeZone("UTC"));
        bench.setNow(QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override { Resources::setRootForTesting(QString()); }
};

TEST_F(EmailReportTest, CellularCycleWithQuota)
{
    QuovanIfaModel cell(1, bench.now().addSecs(-86400));
    cell.updateWithInBytes(0, 0);
    cell.updateWithInBytes(ByteCount(1) << 30, 0);
    cell.setCycleQuota(ByteCount(2) << 30);
    const auto html = emailDetailsHtml(cell, 0, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->contains("Cellular Usage Details"));
    EXPECT_TRUE(html->contains("5th of 31 days"));
    EXPECT_TRUE(html->contains("3/1/26 - 3/31/26"));
    EXPECT_TRUE(html->contains("50.00% of 2048.00 MB Total Plan"));
    EXPECT_TRUE(html->contains("1024.00 MB"));
    EXPECT_FALSE(html->contains("%@"));
}

// The cycle's last day across the spring-forward change of 31 March.
TEST_F(EmailReportTest, CycleDatesInBerlin)
{
    Calendar::setTimeZoneForTesting(QTimeZone("Europe/Berlin"));
    struct Case {
        QDateTime now;
        const char* dates;
    } cases[] = {
        {Calendar::dateFromComponents(2024, 3, 20, 12), "3/1/24 - 3/31/24"},
        {Calendar::dateFromComponents(2024, 10, 20, 12), "10/1/24 - 10/31/24"}, // back an hour on 27 October
    };
    for (const Case& c : cases) {
        bench.setNow(c.now);
        QuovanIfaModel cell(1, c.now.addSecs(-86400));
        cell.updateWithInBytes(0, 0);
        const auto html = emailDetailsHtml(cell, 0, QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(html);
        EXPECT_TRUE(html->contains(c.dates)) << c.dates;
    }
}

TEST_F(EmailReportTest, NoQuotaNoAdjustmentAndUnits)
{
    QuovanIfaModel wifi(2, bench.now().addSecs(-86400));
    wifi.updateWithInBytes(0, 0);
    const auto empty = emailDetailsHtml(wifi, 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->contains("WiFi Usage Details"));
    EXPECT_TRUE(empty->contains("Unlimited Data Plan"));
    EXPECT_TRUE(empty->contains("None"));
    EXPECT_TRUE(empty->contains("Not Enough Data"));

    wifi.setCycleAdjustment(0);
    bench.advance(3600 * 5);
    wifi.updateWithInBytes(ByteCount(3) << 30, 0);
    const auto gb = emailDetailsHtml(wifi, 2);
    ASSERT_TRUE(gb);
    EXPECT_TRUE(gb->contains("0.00 GB")); // the stored adjustment of 0
    EXPECT_TRUE(gb->contains("3.00 GB"));
    EXPECT_TRUE(gb->contains("of Unlimited Data"));
    EXPECT_FALSE(gb->contains(" MB"));
}

// Translations are outside text: markup characters in them reach the mail as text.
TEST_F(EmailReportTest, MarkupInTranslatedTextIsEscaped)
{
    QTemporaryDir dir;
    for (const char* name : {"QuovanEmail", "QuovanEmailResults"}) {
        const auto html = Resources::dataWithContentsOfResource(QString::fromLatin1(name), QStringLiteral("html"));
        ASSERT_TRUE(html) << name;
        QFile copy(dir.filePath(QString::fromLatin1(name) + ".html"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(*html);
    }
    ASSERT_TRUE(writePlistFile(dir.filePath("Localizable-de.plist"),
                               QVariantMap{{"Cellular Usage Details", "Mobil <b>&</b> Netz"},
                                           {"Unlimited Data Plan", "Tarif <ohne> Grenze & mehr"}}));
    Resources::setRootForTesting(dir.path());
    Strings::setLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
    QuovanIfaModel cell(1, bench.now().addSecs(-86400));
    QuovanIfaModel wifi(2, bench.now().addSecs(-86400));
    const auto body = emailResultsHtml(cell, wifi, 0, QLocale(QLocale::German, QLocale::Germany));
    Resources::setRootForTesting(QString());
    Strings::setLocaleForTesting(QLocale::system());
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->contains("Mobil &lt;b&gt;&amp;&lt;/b&gt; Netz")) << body->toStdString();
    EXPECT_TRUE(body->contains("Tarif &lt;ohne&gt; Grenze &amp; mehr"));
    EXPECT_FALSE(body->contains("<b>&</b>"));
    EXPECT_FALSE(body->contains("<ohne>"));
}

TEST_F(EmailReportTest, WholeReportAndBrokenTemplates)
{
    QuovanIfaModel cell(1, bench.now().addSecs(-86400));
    QuovanIfaModel wifi(2, bench.now().addSecs(-86400));
    const auto body = emailResultsHtml(cell, wifi, 0, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->contains("3/5/26 12:00"));
    EXPECT_TRUE(body->contains("Cellular Usage Details"));
    EXPECT_TRUE(body->contains("WiFi Usage Details"));

    QTemporaryDir dir;
    Resources::setRootForTesting(dir.path());
    EXPECT_FALSE(emailResultsHtml(cell, wifi, 0)); // no templates at all
    QFile outer(dir.path() + "/QuovanEmail.html");
    ASSERT_TRUE(outer.open(QIODevice::WriteOnly));
    outer.write("<p>%@</p>%@%@");
    outer.close();
    QFile inner(dir.path() + "/QuovanEmailResults.html");
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("<p>%@ only two %@</p>");
    inner.close();
    Resources::setRootForTesting(dir.path());
    EXPECT_FALSE(emailResultsHtml(cell, wifi, 0)); // wrong placeholder count
}

} // namespace quovan

namespace quovan {

TEST(EmailReportSend, AFailedSendKeepsTheReportOpenAndSaysWhy)
{
    UsageBench bench;
    SummaryScene s(bench);
    SendCommands commands;
    SendCommands::setAll(commands.refusing());
    s.summary()->emailResults(nullptr);
    settle();
    auto* composer = dynamic_cast<QuovanEmailVC*>(s.tabs->presentedViewController());
    ASSERT_NE(composer, nullptr);
    typeText(composer->recipientsField()->lineEdit(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(SendCommands::sendAndAnswerNotSent(composer, QStringLiteral("refused: no recipient")));
    EXPECT_EQ(s.tabs->presentedViewController(), static_cast<UIViewController*>(composer)) << "the report stays open";
    EXPECT_EQ(composer->message().toRecipients, QStringList{QStringLiteral("me@example.org")});

    SendCommands::setAll(commands.recording());
    tapView(composer->bar()->buttonWithText(QStringLiteral("Send")));
    ASSERT_TRUE(waitUntil([&] { return s.tabs->presentedViewController() == nullptr; })) << "sent: the report closes";
    EXPECT_TRUE(commands.sent().contains("Subject: Data Usage Details"));
    EXPECT_TRUE(UIAlertView::visibleAlertViews().empty());
}

} // namespace quovan
