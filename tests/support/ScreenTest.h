#pragma once
// Helpers for screen tests: render a view to an image, check it shows
// something, tap views and let the event loop run.
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>

namespace quovan {

// Lays the widget out and renders it (and its children) into an image of its
// size, whether or not it is shown. A null image for a widget of zero size.
QImage grabView(QWidget* widget);
// True when every pixel of the image has the same colour (or it is null).
bool isBlankImage(const QImage& image);
// The number of distinct colours (capped at cap), a rough measure of content.
int distinctColours(const QImage& image, int cap = 64);
// Saves the image as PNG when QUOVAN_SCREENSHOT_DIR is set (for a person to look at).
void saveScreenshotIfAsked(const QImage& image, const QString& name);

// A left click at the point (in the widget's coordinates; default its centre).
void tapView(QWidget* widget, QPointF at = QPointF(-1, -1));
// Types each character of the text as a key press on the widget, any
// character (QTest's own key clicks take Latin-1 only).
void typeText(QWidget* widget, const QString& text);
// Puts the text on the clipboard and presses the paste keys on the widget.
void pasteText(QWidget* widget, const QString& text);
// Replaces all the text of an editor widget as a user does: select all,
// delete, then type (or paste) the new text.
void retypeText(QWidget* widget, const QString& text, bool paste = false);
// Runs queued work, due timers and pending deletions a few times.
void settle(int passes = 3);
// Runs the event loop until done() holds (true) or about five seconds have passed (false).
bool waitUntil(const std::function<bool()>& done);
// Closes every alert and action sheet still shown, by its cancel index and
// without a click (delegates hear only will/did dismiss): one left open, in a
// window of its own, would hold the next test's clicks and keys.
void dismissShownAlertsAndSheets();

} // namespace quovan
