#include "tests/support/ScreenTest.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIAlertView.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace quovan {

QImage grabView(QWidget* widget)
{
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return QImage();
    settle(1);
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    painter.end();
    return image;
}

bool isBlankImage(const QImage& image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

int distinctColours(const QImage& image, int cap)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < cap; ++y)
        for (int x = 0; x < image.width() && seen.size() < cap; ++x)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

void saveScreenshotIfAsked(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUOVAN_SCREENSHOT_DIR");
    if (dir.isEmpty() || image.isNull())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void tapView(QWidget* widget, QPointF at)
{
    if (!widget)
        return;
    const QPoint p = at.x() < 0 ? widget->rect().center() : at.toPoint();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
}

void settle(int passes)
{
    for (int i = 0; i < passes; ++i) {
        QCoreApplication::processEvents();
        // Outside a running loop deleteLater waits for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, len), Qt::NoModifier);
        i += len - 1;
    }
}

void pasteText(QWidget* widget, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(widget, QKeySequence::Paste);
}

void retypeText(QWidget* widget, const QString& text, bool paste)
{
    QTest::keySequence(widget, QKeySequence::SelectAll);
    QTest::keyClick(widget, Qt::Key_Backspace);
    if (paste)
        pasteText(widget, text);
    else
        typeText(widget, text);
}

bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void dismissShownAlertsAndSheets()
{
    // Each one closed lets the next waiting one show: close until none is left.
    for (int round = 0; round < 100; ++round) {
        const auto sheets = UIActionSheet::visibleActionSheets();
        const auto alerts = UIAlertView::visibleAlertViews();
        if (sheets.empty() && alerts.empty())
            return;
        for (const auto& sheet : sheets)
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        for (const auto& alert : alerts)
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
}

} // namespace quovan
