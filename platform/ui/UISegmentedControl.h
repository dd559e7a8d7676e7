#pragma once
// A row of segments; a tap selects one and sends ValueChanged; setting the
// selected index by code sends nothing.
#include "platform/ui/UIControl.h"
#include <QStringList>

namespace quovan {

class UISegmentedControl : public UIControl {
    Q_OBJECT
public:
    static constexpr int noSegment = -1;
    explicit UISegmentedControl(const QStringList& items = {}, const CGRect& frame = CGRect());

    int numberOfSegments() const { return int(titles_.size()); }
    QString titleForSegmentAtIndex(int index) const;
    void setTitle(const QString& title, int segment);
    void insertSegmentWithTitle(const QString& title, int index, bool animated = false);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    void setEnabledForSegment(bool enabled, int segment);
    bool isEnabledForSegment(int segment) const;
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& c);
    CGRect rectForSegment(int index) const;
    CGSize sizeThatFits(const CGSize&) const override;

protected:
    void drawRect(const CGRect& rect) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Left and Right choose the next enabled segment that way, as a click on it does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList titles_;
    std::vector<bool> enabled_;
    int selected_ = noSegment;
    QColor tint_;
};

} // namespace quovan
