#pragma once
// The view that alerts and action sheets show: it dims the key window and
// shows a card of title, message and buttons (centred for an alert, at the
// bottom for a sheet). It never runs an event loop of its own.
#include "platform/ui/UIView.h"
#include <QStringList>

namespace quovan {

class UIAlertOverlay : public UIView {
    Q_OBJECT
public:
    enum class Kind { Alert, Sheet };
    enum class ButtonRole { Normal, Cancel, Destructive };
    struct Button {
        QString title;
        ButtonRole role = ButtonRole::Normal;
        int index = 0; // what a tap reports
    };
    UIAlertOverlay(Kind kind, QString title, QString message, std::vector<Button> buttons);

    // Makes an overlay with these buttons and puts it over the key window (a
    // window of its own when there is none); taps go to the callbacks.
    static UIAlertOverlay* showOverlay(Kind kind, const QString& title, const QString& message, std::vector<Button> buttons,
                                std::function<void(int index)> onButton, std::function<void()> onOutsideTap = {});
    void present();
    void dismiss();
    std::function<void(int index)> onButton;
    std::function<void()> onOutsideTap;
    // The button's view, for taps (nullptr when no button has that title).
    UIView* buttonWithTitle(const QString& title) const;
    CGRect cardFrame() const { return card_; }
    void layoutSubviews() override;

protected:
    void drawRect(const CGRect& rect) override;

private:
    void build();
    Kind kind_;
    QString title_, message_;
    std::vector<Button> buttons_;
    std::vector<std::pair<UIView*, Button>> views_;
    CGRect card_;
    double textHeight_ = 0;
    bool ownWindow_ = false;
};

} // namespace quovan
