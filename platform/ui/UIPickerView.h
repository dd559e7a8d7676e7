#pragma once
// A spinning list of rows per component: the selected row sits in the
// middle band; a tap on another row, or the wheel, selects it and tells the
// delegate. selectRow by code tells nobody.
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

protected:
    void drawRect(const CGRect& rect) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double rowHeight(int component) const;
    CGRect componentRect(int component) const;
    UIPickerViewDataSource* dataSource_ = nullptr;
    UIPickerViewDelegate* delegate_ = nullptr;
    std::vector<int> rows_, selected_;
    std::vector<std::vector<QString>> titles_;
    std::vector<double> heights_, widths_;
};

} // namespace quovan
