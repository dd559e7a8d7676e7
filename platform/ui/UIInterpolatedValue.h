#pragma once
// One number animated from a start to an end value by Qt's animation
// framework; every frame hands the current value to a setter, so a view can
// paint anything from it (an opacity, a scale, a needle's angle). With
// animations off the setter gets the end value at once and the completion
// runs on the next pass of the event loop, in order with the view animations.
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <functional>

class QVariantAnimation;

namespace quovan {

class UIInterpolatedValue : public QObject {
    Q_OBJECT
public:
    using Setter = std::function<void(double value)>;
    using Completion = std::function<void(bool finished)>;

    // Starts an animation that goes with `owner`. The setter gets `from` at
    // once (also during the delay). Returns nullptr when animations are off
    // or the duration is 0 (the end value is then already set).
    static UIInterpolatedValue* animate(QObject* owner, double from, double to, double duration, double delay,
                                        Setter setter, Completion completion = {},
                                        QEasingCurve curve = QEasingCurve::InOutQuad);

    ~UIInterpolatedValue() override;

    // Ends at once where it is: the completion hears finished = false.
    void stop();
    bool isRunning() const { return running_; }
    double endValue() const { return to_; }

private:
    UIInterpolatedValue(QObject* owner, double from, double to, Setter setter, Completion completion);
    void start(double duration, double delay, const QEasingCurve& curve);
    void finish(bool finished);

    double from_, to_;
    Setter setter_;
    Completion completion_;
    QVariantAnimation* animation_ = nullptr;
    bool running_ = false;
};

} // namespace quovan
