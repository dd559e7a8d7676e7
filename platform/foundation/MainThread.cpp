#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <mutex>

namespace quovan {

namespace {

// Workers post their reports and run on, often detached: one that is still
// inside the post (its wake-up of the event loop comes after the event is
// queued, and may come after the event has run) when the application object
// goes would touch a freed event loop. Posts therefore happen under this lock,
// and the application's teardown shuts it first; later posts are dropped.
struct PostGate {
    std::mutex lock;
    QCoreApplication* app = nullptr; // the application the gate was opened for
    QThread* mainThread = nullptr;
    bool open = false;
};

PostGate& postGate()
{
    static PostGate* gate = new PostGate; // left alive: workers may post during exit
    return *gate;
}

void closePostGate()
{
    PostGate& gate = postGate();
    std::lock_guard<std::mutex> guard(gate.lock);
    gate.open = false;
}

} // namespace

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void performOnMainThread(std::function<void()> work, bool wait)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    // A waiting caller is let go when the posted work is destroyed: after it
    // ran, or when the teardown drops it unrun.
    std::shared_ptr<QSemaphore> ran;
    {
        PostGate& gate = postGate();
        std::unique_lock<std::mutex> guard(gate.lock);
        // Under the lock the application is alive while the gate is open:
        // its teardown shuts the gate before anything of it goes.
        if (gate.app != app) {
            gate.app = app;
            gate.mainThread = app->thread();
            gate.open = true;
            qAddPostRoutine(closePostGate);
        }
        if (QThread::currentThread() == gate.mainThread) {
            guard.unlock();
            work(); // a blocking queued call from the main thread would deadlock
            return;
        }
        if (!gate.open)
            return; // the application is going: nobody is left to hear it
        if (wait) {
            ran = std::make_shared<QSemaphore>();
            auto release = std::shared_ptr<void>(nullptr, [ran](void*) { ran->release(); });
            work = [work = std::move(work), release] { work(); };
        }
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
    if (ran)
        ran->acquire();
}

void runLoopOnePass()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace quovan
