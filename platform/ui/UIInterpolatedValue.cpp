#include "platform/ui/UIInterpolatedValue.h"
#include "platform/ui/UIView.h"
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace quovan {

UIInterpolatedValue::UIInterpolatedValue(QObject* owner, double from, double to, Setter setter, Completion completion)
    : QObject(owner), from_(from), to_(to), setter_(std::move(setter)), completion_(std::move(completion))
{
}

UIInterpolatedValue::~UIInterpolatedValue()
{
    // Going with its owner mid-way: the completion must not touch the owner.
    completion_ = {};
}

UIInterpolatedValue* UIInterpolatedValue::animate(QObject* owner, double from, double to, double duration, double delay,
                                                  Setter setter, Completion completion, QEasingCurve curve)
{
    if (!UIView::areAnimationsEnabled() || !(duration > 0) || !owner) {
        if (setter)
            setter(to);
        UIView::runAfterAnimation(0, std::move(completion));
        return nullptr;
    }
    auto* value = new UIInterpolatedValue(owner, from, to, std::move(setter), std::move(completion));
    value->start(duration, std::isfinite(delay) ? std::max(0.0, delay) : 0.0, curve);
    return value;
}

void UIInterpolatedValue::start(double duration, double delay, const QEasingCurve& curve)
{
    running_ = true;
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(from_);
    animation_->setEndValue(to_);
    animation_->setDuration(int(std::lround(std::min(duration, 3600.0) * 1000)));
    animation_->setEasingCurve(curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (running_ && setter_)
            setter_(v.toDouble());
    });
    connect(animation_, &QVariantAnimation::finished, this, [this]() {
        if (running_ && setter_)
            setter_(to_);
        finish(true);
    });
    if (setter_)
        setter_(from_);
    if (delay > 0)
        QTimer::singleShot(int(std::lround(std::min(delay, 3600.0) * 1000)), animation_, [a = animation_]() { a->start(); });
    else
        animation_->start();
}

void UIInterpolatedValue::stop()
{
    if (!running_)
        return;
    animation_->stop();
    finish(false);
}

void UIInterpolatedValue::finish(bool finished)
{
    if (!running_)
        return;
    running_ = false;
    auto completion = std::move(completion_);
    completion_ = {};
    setter_ = {};
    deleteLater();
    if (completion)
        completion(finished);
}

} // namespace quovan
