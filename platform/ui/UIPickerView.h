#pragma once
// A spinning list of rows per component: the selected row sits in the
// middle band; a tap on another row, the wheel (a touchpad's small steps add
// up to rows) or the keys select it and tell the delegate. It takes focus by
// a click or Tab: Up and Down move one row in the focused component, Page Up
// and Down a visible page, Home and End to the ends, Left and Right to the
// next component. selectRow by code tells nobody.
#include "platform/ui/UIView.h"
#include <vector>

namespace quovan {

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(UIPickerView* picker) { return 1; }
    virtual int numberOfRowsInComponent(UIPickerView* picker, int component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual QString titleForRow(UIPickerView* picker, int row, int component) { return QString(); }
    virtual double rowHeightForComponent(UIPickerView* picker, int component) { return 32; }
    virtual double widthForComponent(UIPickerView* picker, int component) { return -1; } // -1: share the width
    virtual void didSelectRow(UIPickerView* picker, int row, int component) {}
};

class UIPickerView : public UIView {
    Q_OBJECT
public:
    explicit UIPickerView(const CGRect& frame = CGRect(0, 0, 320, 216));

    void setDataSource(UIPickerViewDataSource* ds) { dataSource_ = ds; reloadAllComponents(); }
    void setDelegate(UIPickerViewDelegate* d) { delegate_ = d; reloadAllComponents(); }
    void reloadAllComponents();
    void reloadComponent(int component);
    int numberOfComponents() const { return int(rows_.size()); }
    int numberOfRowsInComponent(int component) const;
    int selectedRowInComponent(int component) const; // -1 when the component has no rows
    void selectRow(int row, int component, bool animated = false);
    // The titles last asked of the delegate (what is shown).
    QString shownTitle(int row, int component) const;
    // The user's choice (a tap or the wheel): selects and tells the delegate.
    void userSelectRow(int row, int component);
    CGRect rectForRow(int row, int component) const;
    // The component the keys act on (marked while the picker has focus).
    int focusedComponent() const { return focusedComponent_; }

protected:
    void drawRect(const CGRect& rect) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class WheelUnit { None, Angle, Pixel };
    double rowHeight(int component) const;
    CGRect componentRect(int component) const;
    int componentAt(const QPointF& point) const;
    // Selects the row that many rows on, kept within the component; a
    // change only when it lands on another row.
    void moveRows(int component, int by);
    UIPickerViewDataSource* dataSource_ = nullptr;
    UIPickerViewDelegate* delegate_ = nullptr;
    std::vector<int> rows_, selected_;
    std::vector<std::vector<QString>> titles_;
    std::vector<double> heights_, widths_;
    int focusedComponent_ = 0;
    // Wheel turns not yet a whole row, in the unit they came in, for one component.
    double wheelRest_ = 0;
    WheelUnit wheelUnit_ = WheelUnit::None;
    int wheelComponent_ = -1;
};

} // namespace quovan
