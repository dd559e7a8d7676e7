#pragma once
// A virtual X display of the test's own (Xvfb) on which the real program
// runs as on a desktop: its windows are found by title, clicked at a point
// and captured, as a user would see and use them.
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>

namespace quovan {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts a server on the first free display of :60 to :69; false (with
    // why()) when the tools are missing or none would start.
    bool start();
    QString why() const { return why_; }
    // ":N", for the program's DISPLAY.
    QString name() const { return name_; }

    // The shown top-level window of that exact title, waited for; 0 when none came.
    quint32 waitForWindow(const QString& title, int ms = 20000);
    // A left click at the point of the window's own coordinates.
    bool click(quint32 window, QPoint at);
    // The window's contents now; a null image when it cannot be read.
    QImage capture(quint32 window);

private:
    bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int ms = 20000);

    QProcess server_;
    QString name_;
    QString why_;
};

// A capture in the X window dump format (32-bit pixels, as Xvfb's 24-bit
// screen gives them) as an image; null for anything else.
QImage imageFromWindowDump(const QByteArray& dump);

} // namespace quovan
