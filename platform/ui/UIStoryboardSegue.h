#pragma once
// One transition between two scenes of a storyboard.
#include <QString>
#include <functional>
#include <memory>

namespace quovan {

class UIViewController;

enum class UIStoryboardSegueKind { Push, Modal, Custom };

class UIStoryboardSegue {
public:
    UIStoryboardSegue(QString identifier, UIViewController* source, std::shared_ptr<UIViewController> destination,
                      UIStoryboardSegueKind kind = UIStoryboardSegueKind::Push)
        : identifier_(std::move(identifier)), source_(source), destination_(std::move(destination)), kind_(kind)
    {
    }
    const QString& identifier() const { return identifier_; }
    UIViewController* sourceViewController() const { return source_; }
    const std::shared_ptr<UIViewController>& destinationViewController() const { return destination_; }
    template <class T>
    std::shared_ptr<T> destinationAs() const { return std::dynamic_pointer_cast<T>(destination_); }
    UIStoryboardSegueKind kind() const { return kind_; }
    // Custom segues: what perform does (push and modal are built in).
    void setCustomPerform(std::function<void(UIStoryboardSegue&)> perform) { custom_ = std::move(perform); }
    void perform(bool animated = true);

private:
    QString identifier_;
    UIViewController* source_;
    std::shared_ptr<UIViewController> destination_;
    UIStoryboardSegueKind kind_;
    std::function<void(UIStoryboardSegue&)> custom_;
};

} // namespace quovan
