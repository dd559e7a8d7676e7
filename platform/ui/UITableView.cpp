#include "platform/ui/UITableView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIViewController.h"
#include <QFontMetricsF>

namespace quovan {

double UITableViewDelegate::heightForRowAtIndexPath(UITableView* tableView, const NSIndexPath&)
{
    return tableView->rowHeight();
}

UITableView::UITableView(const CGRect& frame, int style) : UIScrollView(frame), style_(style)
{
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::groupTableViewBackgroundColor() : UIColor::whiteColor());
    setShowsHorizontalScrollIndicator(false);
    setFocusPolicy(Qt::StrongFocus); // a click on a row or Tab gives it the keyboard
}

UITableView::~UITableView()
{
    // Cells die with the content view; make sure none calls back into a half-destroyed table.
    for (auto* cell : contentView()->findChildren<UITableViewCell*>())
        cell->setParent(nullptr), delete cell;
}

void UITableView::setTableHeaderView(UIView* view)
{
    if (tableHeader_ && tableHeader_ != view)
        tableHeader_->deleteLater();
    tableHeader_ = view;
    if (view)
        addSubview(view);
    if (loaded_)
        reloadData();
}

void UITableView::setTableFooterView(UIView* view)
{
    if (tableFooter_ && tableFooter_ != view)
        tableFooter_->deleteLater();
    tableFooter_ = view;
    if (view)
        addSubview(view);
    if (loaded_)
        reloadData();
}

void UITableView::registerCellPrototype(const QString& reuseIdentifier, std::function<UITableViewCell*()> make)
{
    prototypes_.insert(reuseIdentifier, std::move(make));
}

UITableViewCell* UITableView::dequeueReusableCellWithIdentifier(const QString& reuseIdentifier)
{
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        UITableViewCell* cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto it = prototypes_.constFind(reuseIdentifier);
    if (it == prototypes_.constEnd() || !*it)
        return nullptr;
    UITableViewCell* cell = (*it)();
    if (!cell)
        return nullptr;
    if (cell->reuseIdentifier().isEmpty())
        cell->setReuseIdentifier(reuseIdentifier);
    cell->setHidden(true);
    addSubview(cell); // owned by the table from now on
    cell->setHidden(false);
    cell->hide();
    return cell;
}

void UITableView::enqueue(UITableViewCell* cell)
{
    cell->hide();
    cell->setSelected(false);
    const QString id = cell->reuseIdentifier();
    if (id.isEmpty())
        return; // kept by whoever made it
    auto& pool = pool_[id];
    if (std::find(pool.begin(), pool.end(), cell) == pool.end())
        pool.push_back(cell);
}

void UITableView::cellWillBeDestroyed(UITableViewCell* cell)
{
    for (auto it = visible_.begin(); it != visible_.end();)
        it = it->second == cell ? visible_.erase(it) : std::next(it);
    for (auto& pool : pool_)
        std::erase(pool, cell);
}

double UITableView::titleHeight(const QString& title, bool header) const
{
    if (title.isEmpty())
        return style_ == UITableViewStyleGrouped && header ? 18 : 0;
    const QFontMetricsF fm(UIFont::systemFontOfSize(header ? 14 : 13));
    const double w = std::max(50.0, bounds().width() - 30);
    const double text = fm.boundingRect(QRectF(0, 0, w, 10000), Qt::TextWordWrap, title).height();
    return std::ceil(text) + (header ? 16 : 14);
}

UIView* UITableView::makeTitleView(const QString& title, bool header) const
{
    auto* label = new UILabel;
    label->setText(style_ == UITableViewStyleGrouped && header ? title.toUpper() : title);
    label->setFont(UIFont::systemFontOfSize(header ? 14 : 13));
    label->setTextColor(UIColor::colorWithWhite(0.43, 1));
    label->setNumberOfLines(0);
    auto* box = new UIView;
    box->setBackgroundColor(style_ == UITableViewStyleGrouped ? UIColor::clearColor() : UIColor::colorWithWhite(0.96, 1));
    box->addSubview(label);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    box->setObjectName(QStringLiteral("title"));
    return box;
}

void UITableView::computeLayout()
{
    std::vector<QPointer<UIView>> old;
    for (auto& s : sections_)
        old.insert(old.end(), {s.header, s.footer});
    sections_.clear();
    double y = tableHeader_ ? tableHeader_->frame().height() : 0;
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(this)) : 0;
    sections_.resize(size_t(count));
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[size_t(s)];
        // Header.
        UIView* hv = delegate_ ? delegate_->viewForHeaderInSection(this, s) : nullptr;
        const QString ht = hv ? QString() : dataSource_->titleForHeaderInSection(this, s);
        double hh = delegate_ ? delegate_->heightForHeaderInSection(this, s) : -1;
        if (hh < 0)
            hh = hv ? hv->frame().height() : titleHeight(ht, true);
        if (!hv && !ht.isEmpty())
            hv = makeTitleView(ht, true);
        sec.header = hv;
        sec.headerY = y;
        sec.headerH = hh;
        y += hh;
        // Rows.
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(this, s));
        sec.rowY.resize(size_t(rows));
        sec.rowH.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const double h = delegate_ ? delegate_->heightForRowAtIndexPath(this, NSIndexPath{s, r}) : rowHeight_;
            sec.rowY[size_t(r)] = y;
            sec.rowH[size_t(r)] = std::max(0.0, h);
            y += sec.rowH[size_t(r)];
        }
        // Footer.
        UIView* fv = delegate_ ? delegate_->viewForFooterInSection(this, s) : nullptr;
        const QString ft = fv ? QString() : dataSource_->titleForFooterInSection(this, s);
        double fh = delegate_ ? delegate_->heightForFooterInSection(this, s) : -1;
        if (fh < 0)
            fh = fv ? fv->frame().height() : titleHeight(ft, false);
        if (!fv && !ft.isEmpty())
            fv = makeTitleView(ft, false);
        sec.footer = fv;
        sec.footerY = y;
        sec.footerH = fh;
        y += fh;
        for (UIView* v : {hv, fv})
            if (v)
                addSubview(v);
    }
    // Views from the last layout that the delegate did not hand back go.
    for (const QPointer<UIView>& v : old) {
        if (!v)
            continue;
        const bool reused = std::any_of(sections_.begin(), sections_.end(),
                                        [&](const Section& s) { return s.header == v || s.footer == v; });
        if (!reused) {
            v->hide();
            v->deleteLater();
        }
    }
    if (tableFooter_) {
        tableFooter_->setFrame(CGRect(0, y, bounds().width(), tableFooter_->frame().height()));
        y += tableFooter_->frame().height();
    }
    setContentSize(CGSize(bounds().width(), y));
    placeSupplementary();
}

void UITableView::placeSupplementary()
{
    const double w = bounds().width();
    if (tableHeader_)
        tableHeader_->setFrame(CGRect(0, 0, w, tableHeader_->frame().height()));
    for (const Section& s : sections_) {
        if (s.header)
            s.header->setFrame(CGRect(0, s.headerY, w, s.headerH)), s.header->setHidden(s.headerH <= 0);
        if (s.footer)
            s.footer->setFrame(CGRect(0, s.footerY, w, s.footerH)), s.footer->setHidden(s.footerH <= 0);
        for (UIView* v : {s.header.data(), s.footer.data()})
            if (v && v->objectName() == QLatin1String("title") && !v->subviews().empty())
                v->subviews().front()->setFrame(CGRect(15, 0, std::max(0.0, w - 30), v->frame().height()));
    }
    if (tableFooter_)
        tableFooter_->setFrame(CGRect(0, tableFooter_->frame().y(), w, tableFooter_->frame().height()));
}

void UITableView::reloadData()
{
    loaded_ = true;
    for (auto& [ip, cell] : visible_)
        enqueue(cell);
    visible_.clear();
    selected_.reset();
    computeLayout();
    if (keyRow_ && !validIndexPath(*keyRow_))
        keyRow_.reset();
    layoutVisibleRows();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& rows)
{
    for (const NSIndexPath& ip : rows) {
        auto it = visible_.find(ip);
        if (it == visible_.end())
            continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    layoutVisibleRows();
}

void UITableView::endUpdates()
{
    // Heights may have changed: lay out again, asking cells only for rows that come into view.
    std::map<NSIndexPath, UITableViewCell*> keep;
    keep.swap(visible_);
    const auto selected = selected_;
    computeLayout();
    selected_ = selected;
    for (auto& [ip, cell] : keep) {
        if (validIndexPath(ip))
            visible_[ip] = cell;
        else
            enqueue(cell);
    }
    layoutVisibleRows();
}

bool UITableView::validIndexPath(const NSIndexPath& ip) const
{
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < int(sections_[size_t(ip.section)].rowY.size());
}

void UITableView::layoutVisibleRows()
{
    if (inLayout_ || !dataSource_)
        return;
    inLayout_ = true;
    const double top = contentOffset().y();
    const double bottom = top + bounds().height();
    const double w = bounds().width();
    std::vector<NSIndexPath> needed;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[size_t(s)];
        // Rows are sorted by y: find the first that reaches into view.
        auto first = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), top);
        size_t r = first == sec.rowY.begin() ? 0 : size_t(first - sec.rowY.begin() - 1);
        for (; r < sec.rowY.size() && sec.rowY[r] < bottom; ++r)
            if (sec.rowH[r] > 0 && sec.rowY[r] + sec.rowH[r] > top)
                needed.push_back(NSIndexPath{s, int(r)});
    }
    // Rows that left the view.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(needed.begin(), needed.end(), it->first)) {
            UITableViewCell* cell = it->second;
            it = visible_.erase(it);
            bool elsewhere = false;
            for (auto& [ip, c] : visible_)
                elsewhere = elsewhere || c == cell;
            if (!elsewhere)
                enqueue(cell);
        } else {
            ++it;
        }
    }
    for (const NSIndexPath& ip : needed) {
        UITableViewCell* cell = nullptr;
        const bool fresh = !visible_.count(ip);
        if (fresh) {
            cell = dataSource_->cellForRowAtIndexPath(this, ip);
            if (!cell) {
                systemLog(QStringLiteral("table: no cell for row %1 of section %2").arg(ip.row).arg(ip.section));
                continue;
            }
            for (auto& pool : pool_)
                std::erase(pool, cell);
            for (auto it = visible_.begin(); it != visible_.end();)
                it = it->second == cell ? visible_.erase(it) : std::next(it);
            visible_[ip] = cell;
            if (cell->parentWidget() != contentView())
                addSubview(cell);
        } else {
            cell = visible_[ip];
        }
        const Section& sec = sections_[size_t(ip.section)];
        cell->setFrame(CGRect(0, sec.rowY[size_t(ip.row)], w, sec.rowH[size_t(ip.row)]));
        cell->setShowsSeparator(separatorStyle_ != UITableViewCellSeparatorStyleNone);
        if (fresh) {
            cell->setSelected(selected_ && *selected_ == ip);
            cell->setHidden(false);
            cell->show();
            cell->raise();
            if (delegate_)
                delegate_->willDisplayCell(this, cell, ip);
        }
    }
    inLayout_ = false;
    placeFocusMark();
}

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    if (!loaded_) {
        if (dataSource_ && bounds().height() > 0)
            reloadData(); // the first layout loads the table, as on the platform
        return;
    }
    if (std::abs(contentSize().width() - bounds().width()) > 0.5) {
        // Section titles wrap to the width: their heights move the rows below.
        computeLayout();
    }
    layoutVisibleRows();
}

void UITableView::contentOffsetDidChange()
{
    if (loaded_)
        layoutVisibleRows();
}

int UITableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < int(sections_.size()) ? int(sections_[size_t(section)].rowY.size()) : 0;
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip) const
{
    if (!validIndexPath(ip))
        return CGRect();
    const Section& s = sections_[size_t(ip.section)];
    return CGRect(0, s.rowY[size_t(ip.row)], bounds().width(), s.rowH[size_t(ip.row)]);
}

CGRect UITableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(sections_.size()))
        return CGRect();
    return CGRect(0, sections_[size_t(section)].headerY, bounds().width(), sections_[size_t(section)].headerH);
}

CGRect UITableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= int(sections_.size()))
        return CGRect();
    return CGRect(0, sections_[size_t(section)].footerY, bounds().width(), sections_[size_t(section)].footerH);
}

UIView* UITableView::footerViewForSection(int section) const
{
    return section >= 0 && section < int(sections_.size()) ? sections_[size_t(section)].footer.data() : nullptr;
}

UIView* UITableView::headerViewForSection(int section) const
{
    return section >= 0 && section < int(sections_.size()) ? sections_[size_t(section)].header.data() : nullptr;
}

UITableViewCell* UITableView::cellForRowAtIndexPath(const NSIndexPath& ip) const
{
    const auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const
{
    for (const auto& [ip, c] : visible_)
        if (c == cell)
            return ip;
    return std::nullopt;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const
{
    std::vector<NSIndexPath> result;
    for (const auto& [ip, c] : visible_)
        result.push_back(ip);
    return result;
}

std::vector<UITableViewCell*> UITableView::visibleCells() const
{
    std::vector<UITableViewCell*> result;
    for (const auto& [ip, c] : visible_)
        result.push_back(c);
    return result;
}

void UITableView::selectRowAtIndexPath(const NSIndexPath& ip, bool animated, int scrollPosition)
{
    if (!validIndexPath(ip))
        return;
    if (selected_ && *selected_ != ip)
        if (UITableViewCell* old = cellForRowAtIndexPath(*selected_))
            old->setSelected(false, animated);
    selected_ = ip;
    if (UITableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true, animated);
    if (scrollPosition != UITableViewScrollPositionNone)
        scrollToRowAtIndexPath(ip, scrollPosition, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& ip, bool animated)
{
    if (!selected_ || *selected_ != ip)
        return;
    selected_.reset();
    if (UITableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& ip, int position, bool animated)
{
    const CGRect r = rectForRowAtIndexPath(ip);
    if (r.isNull() && !validIndexPath(ip))
        return;
    const double h = bounds().height();
    switch (position) {
    case UITableViewScrollPositionTop: setContentOffset(CGPoint(0, r.top()), animated); break;
    case UITableViewScrollPositionMiddle: setContentOffset(CGPoint(0, r.center().y() - h / 2), animated); break;
    case UITableViewScrollPositionBottom: setContentOffset(CGPoint(0, r.bottom() - h), animated); break;
    default: scrollRectToVisible(r, animated); break;
    }
}

void UITableView::userSelectRow(const NSIndexPath& indexPath)
{
    if (!allowsSelection_ || !validIndexPath(indexPath))
        return;
    QPointer<UITableView> self(this);
    const NSIndexPath target = delegate_ ? delegate_->willSelectRowAtIndexPath(this, indexPath) : indexPath;
    if (!self || !validIndexPath(target))
        return;
    if (selected_ && *selected_ != target) {
        const NSIndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (delegate_)
            delegate_->didDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    selectRowAtIndexPath(target, false, UITableViewScrollPositionNone);
    keyRow_ = target;
    placeFocusMark();
    // A segue wired to the row runs before the did-select call, as on the platform.
    if (UITableViewCell* cell = cellForRowAtIndexPath(target); cell && !cell->selectionSegueIdentifier().isEmpty()) {
        const QString segue = cell->selectionSegueIdentifier();
        if (UIViewController* vc = nearestViewController()) {
            auto keep = vc->shared_from_this();
            if (vc->shouldPerformSegueWithIdentifier(segue, cell))
                vc->performSegueWithIdentifier(segue, cell);
        }
    }
    if (self && delegate_)
        delegate_->didSelectRowAtIndexPath(this, target);
}

void UITableView::cellTapped(UITableViewCell* cell)
{
    focusVisible_ = false; // a click, not the keyboard
    if (const auto ip = indexPathForCell(cell))
        userSelectRow(*ip);
}

} // namespace quovan
