#pragma once
// A value shared between a worker and the main thread, read and written
// whole under its own lock.
#include <memory>
#include <mutex>
#include <utility>

namespace quovan {

template <class T>
class Guarded {
public:
    T get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Changes the value in place: edit(T&) runs under the lock.
    template <class Edit>
    void update(Edit&& edit)
    {
        std::lock_guard lock(mutex_);
        edit(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// A delegate reference for objects whose lifetime is managed elsewhere.
template <class D>
std::shared_ptr<D> unownedDelegate(D* delegate)
{
    return std::shared_ptr<D>(delegate, [](D*) {});
}

} // namespace quovan
