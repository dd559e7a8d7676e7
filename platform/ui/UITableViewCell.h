#pragma once
// A row of a table: a content view with the built-in labels of its style,
// an accessory, selection and highlight. Custom cells add subviews to
// contentView().
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace quovan {

class UITableView;

enum UITableViewCellStyle : int {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,   // text left, detail right in grey
    UITableViewCellStyleValue2 = 2,   // small blue text left, detail right of it
    UITableViewCellStyleSubtitle = 3, // text above a smaller grey detail
};

enum UITableViewCellAccessoryType : int {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
};

enum UITableViewCellSelectionStyle : int {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

class UITableViewCell : public UIView {
    Q_OBJECT
public:
    explicit UITableViewCell(int style = UITableViewCellStyleDefault, const QString& reuseIdentifier = QString());
    ~UITableViewCell() override;

    int style() const { return style_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const QString& id) { reuseIdentifier_ = id; }
    UIView* contentView() const { return content_; }
    UILabel* textLabel();
    // nullptr for the default style, as on the platform.
    UILabel* detailTextLabel();
    UIImageView* imageView();

    int accessoryType() const { return accessory_; }
    void setAccessoryType(int type);
    UIView* accessoryView() const { return accessoryView_; }
    void setAccessoryView(UIView* view);
    int selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(int style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    void setSeparatorInset(double left) { separatorInset_ = left; update(); }
    void setShowsSeparator(bool shows) { showsSeparator_ = shows; update(); }

    // A segue performed on the table's view controller when the row is tapped.
    void setSelectionSegueIdentifier(const QString& id) { segue_ = id; }
    QString selectionSegueIdentifier() const { return segue_; }

    // Called when the cell is handed out again by dequeue.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    UITableView* tableView() const;

protected:
    void drawRect(const CGRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyHighlight(bool on);
    int style_;
    QString reuseIdentifier_;
    UIView* content_;
    UILabel* text_ = nullptr;
    UILabel* detail_ = nullptr;
    UIImageView* image_ = nullptr;
    int accessory_ = UITableViewCellAccessoryNone;
    QPointer<UIView> accessoryView_;
    int selectionStyle_ = UITableViewCellSelectionStyleDefault;
    bool selected_ = false;
    double separatorInset_ = 15;
    bool showsSeparator_ = true;
    QString segue_;
    std::optional<QPointF> pressAt_;
    std::vector<std::pair<QPointer<UIView>, bool>> savedHighlight_;
};

} // namespace quovan
