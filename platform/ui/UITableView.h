#pragma once
// A table of sections and rows fed by a data source. Only rows in view
// have cells, and cellForRowAtIndexPath is asked only on reloadData or when
// a row comes into view (never on a repaint). Cells leaving the view go
// back to the reuse pool of their identifier; screens may also keep cells
// they dequeued and hand the same cell back for its row on every reload.
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"
#include <QHash>
#include <functional>
#include <map>
#include <optional>

namespace quovan {

class UITableView;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView* tableView) { return 1; }
    virtual int numberOfRowsInSection(UITableView* tableView, int section) = 0;
    virtual UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) = 0;
    virtual QString titleForHeaderInSection(UITableView* tableView, int section) { return QString(); }
    virtual QString titleForFooterInSection(UITableView* tableView, int section) { return QString(); }
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    // Default: the table's rowHeight.
    virtual double heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath);
    // Negative: automatic (the title's or view's height).
    virtual double heightForHeaderInSection(UITableView* tableView, int section) { return -1; }
    virtual double heightForFooterInSection(UITableView* tableView, int section) { return -1; }
    // The table takes ownership of the views returned (until the next reload).
    virtual UIView* viewForHeaderInSection(UITableView* tableView, int section) { return nullptr; }
    virtual UIView* viewForFooterInSection(UITableView* tableView, int section) { return nullptr; }
    // An invalid index path refuses the selection.
    virtual NSIndexPath willSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
    virtual void willDisplayCell(UITableView* tableView, UITableViewCell* cell, const NSIndexPath& indexPath) {}
};

enum UITableViewStyle : int { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };
enum UITableViewScrollPosition : int {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};
enum UITableViewCellSeparatorStyle : int {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
};

class UITableView : public UIScrollView {
    Q_OBJECT
public:
    explicit UITableView(const CGRect& frame = CGRect(), int style = UITableViewStylePlain);
    ~UITableView() override;

    int style() const { return style_; }
    UITableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UITableViewDataSource* ds) { dataSource_ = ds; }
    UITableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UITableViewDelegate* d) { delegate_ = d; }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = std::max(0.0, h); }
    void setSeparatorStyle(int style) { separatorStyle_ = style; }
    int separatorStyle() const { return separatorStyle_; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    // Views above the first section and below the last (the table owns them).
    void setTableHeaderView(UIView* view);
    UIView* tableHeaderView() const { return tableHeader_; }
    void setTableFooterView(UIView* view);
    UIView* tableFooterView() const { return tableFooter_; }

    // Prototype cells: what dequeue makes when the pool of that identifier is empty.
    void registerCellPrototype(const QString& reuseIdentifier, std::function<UITableViewCell*()> make);
    template <class Cell>
    void registerClassForCellReuseIdentifier(const QString& reuseIdentifier, int style = UITableViewCellStyleDefault)
    {
        registerCellPrototype(reuseIdentifier, [reuseIdentifier, style]() { return new Cell(style, reuseIdentifier); });
    }
    // A pooled cell, else a new one from the prototype, else nullptr. Works
    // outside a row request too (the table owns the cell either way).
    UITableViewCell* dequeueReusableCellWithIdentifier(const QString& reuseIdentifier);

    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& rows);
    void reloadSections() { reloadData(); }
    void beginUpdates() {}
    void endUpdates();
    bool hasLoadedData() const { return loaded_; }

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath) const;
    CGRect rectForHeaderInSection(int section) const;
    CGRect rectForFooterInSection(int section) const;
    UIView* footerViewForSection(int section) const;
    UIView* headerViewForSection(int section) const;
    // The cell shown for the row (nullptr when it is out of view).
    UITableViewCell* cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    std::vector<UITableViewCell*> visibleCells() const;

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated, int scrollPosition);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, int scrollPosition, bool animated);

    // What a tap on a row does: will-select, selection, the cell's segue, did-select.
    void userSelectRow(const NSIndexPath& indexPath);

    // The row the keyboard is on (the arrows move it, Return or Space taps
    // it); it follows taps and stays across reloads while the row exists.
    std::optional<NSIndexPath> keyboardRow() const { return keyRow_; }
    // Whether the focus mark is drawn (the keyboard reached the table).
    bool showsFocusMark() const;

    // Internal: from the cells.
    void cellTapped(UITableViewCell* cell);
    void cellWillBeDestroyed(UITableViewCell* cell);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Section {
        double headerY = 0, headerH = 0;
        double footerY = 0, footerH = 0;
        std::vector<double> rowY, rowH;
        QPointer<UIView> header, footer;
    };
    void computeLayout();
    void layoutVisibleRows();
    void enqueue(UITableViewCell* cell);
    void placeSupplementary();
    bool validIndexPath(const NSIndexPath& ip) const;
    UIView* makeTitleView(const QString& title, bool header) const;
    double titleHeight(const QString& title, bool header) const;
    // Keyboard (UITableViewKeys.cpp).
    std::vector<NSIndexPath> keyableRows() const;
    void moveKeyboardRow(const NSIndexPath& to);
    void placeFocusMark();

    int style_;
    UITableViewDataSource* dataSource_ = nullptr;
    UITableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    int separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    bool allowsSelection_ = true;
    bool loaded_ = false;
    bool inLayout_ = false;
    QPointer<UIView> tableHeader_, tableFooter_;
    std::vector<Section> sections_;
    std::map<NSIndexPath, UITableViewCell*> visible_;
    QHash<QString, std::vector<UITableViewCell*>> pool_;
    QHash<QString, std::function<UITableViewCell*()>> prototypes_;
    std::optional<NSIndexPath> selected_;
    std::optional<NSIndexPath> keyRow_;
    QPointer<UIView> focusMark_;
    bool focusVisible_ = false;
};

} // namespace quovan
