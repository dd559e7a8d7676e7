#pragma once
// While the program launches, the settings and the notification centre write
// what they must (several times, each write waiting for the disk) once, at
// the event loop's first pass: the first window does not wait for the disk.
// A quit before that pass still writes, as the stores go.

namespace quovan {

class LaunchWrites {
public:
    // Holds the writes for its lifetime (the launch); nests.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    static bool held();
};

} // namespace quovan
