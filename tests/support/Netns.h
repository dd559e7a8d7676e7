#pragma once
// Network namespaces made by a test (needs root): named uniquely per process,
// removed with their veth ends when the object goes.
#include <QString>
#include <QStringList>

namespace quovan {

// Runs a shell command; true when it exits 0. Output (stdout+stderr) to *out.
bool shell(const QString& command, QString* out = nullptr);

class NetNamespace {
public:
    NetNamespace();  // ip netns add qv<pid>-<n>
    ~NetNamespace(); // ip netns del
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    bool ok() const { return ok_; }
    const QString& name() const { return name_; }
    // ip netns exec <name> sh -c '<command>'
    bool exec(const QString& command, QString* out = nullptr) const;
    // A veth's carrier follows its peer a moment after "ip link set ... up/down",
    // and its operational state follows the carrier later still, when the
    // kernel's deferred link watch gets to it; until then the link has no queue
    // and drops what is sent. Waits for both (or 5 s); true when they came.
    bool waitForCarrier(const QString& link, bool up = true) const;

private:
    QString name_;
    bool ok_ = false;
};

// Moves the calling thread into a namespace for the guard's lifetime
// (threads started meanwhile inherit it); back to the previous one after.
class EnterNetNamespace {
public:
    explicit EnterNetNamespace(const NetNamespace& ns);
    ~EnterNetNamespace();
    bool ok() const { return ok_; }

private:
    int previous_ = -1;
    bool ok_ = false;
};

} // namespace quovan
