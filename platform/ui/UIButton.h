#pragma once
// A tappable button with a title and/or image per state.
#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include <QHash>

namespace quovan {

enum UIButtonType : int {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1, // also the rounded-rect type
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeContactAdd = 5,
};

class UIButton : public UIControl {
    Q_OBJECT
public:
    explicit UIButton(int type = UIButtonTypeSystem, const CGRect& frame = CGRect());
    static UIButton* buttonWithType(int type) { return new UIButton(type); }

    int buttonType() const { return type_; }
    void setTitle(const QString& title, unsigned state = UIControlStateNormal);
    QString titleForState(unsigned state) const;
    QString currentTitle() const { return titleForState(this->state()); }
    void setTitleColor(const QColor& color, unsigned state = UIControlStateNormal);
    QColor titleColorForState(unsigned state) const;
    void setImage(const UIImage& image, unsigned state = UIControlStateNormal);
    UIImage imageForState(unsigned state) const;
    void setBackgroundImage(const UIImage& image, unsigned state = UIControlStateNormal);
    UIFont titleFont() const { return font_; }
    void setTitleFont(const UIFont& font);
    CGSize sizeThatFits(const CGSize& size) const override;
    // What a click does: the touch-up-inside actions and the segue (nothing while disabled).
    void press();

protected:
    void drawRect(const CGRect& rect) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <class T>
    T forState(const QHash<unsigned, T>& map, unsigned state) const;
    int type_;
    QHash<unsigned, QString> titles_;
    QHash<unsigned, QColor> colors_;
    QHash<unsigned, UIImage> images_, backgrounds_;
    UIFont font_ = UIFont::systemFontOfSize(17);
};

} // namespace quovan
