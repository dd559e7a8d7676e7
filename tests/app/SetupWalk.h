#pragma once
// A first launch through the how-to and setup pages in this process, screen by
// screen as a user goes: what each screen looks like and where the user taps
// on it to reach the next, for driving the real program the same way.
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

namespace quovan {

struct SetupScreen {
    QString name;
    QImage image;             // the whole window
    std::optional<QPoint> tap; // in the window's coordinates; none on the last
};

class SetupWalk {
public:
    // How-to page, each setup page with its help and without, the quota
    // "2 GB" row chosen, the icon badge "Cellular" chosen (nothing stored by
    // Done yet), and then the summary after Done.
    static std::vector<SetupScreen> record(int idiom);
};

// The share of pixels (0 to 1) that differ between two images of one size; 1 when the sizes differ.
double differingShare(const QImage& a, const QImage& b);

} // namespace quovan
