#pragma once
// Environment variables set or unset for a scope; each goes back to what it
// was (set or unset) when the scope ends, so later tests see the process as
// the test main left it.
#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace quovan {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const QByteArray& value) { set(name, value); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    void remember(const char* name);
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Runs the test that calls it once more, alone, in a new process of this
// program with the given variables added, and expects that run to pass.
// True in that new process (the caller then goes on with its checks), false
// in this one. For state the process keeps once made (the system bus's
// connection, say), which no test could put back.
bool inAFreshProcess(const std::vector<std::pair<QByteArray, QByteArray>>& env);

} // namespace quovan
