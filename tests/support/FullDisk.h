#pragma once
// A small tmpfs over a temporary folder, seen only by the calling thread (a
// mount namespace of its own), that can be filled to the last block: writes
// there fail as on a full disk. Needs root; ok() is false otherwise (whyNot()
// says why). The thread returns to its namespace when the object goes.
#include <QString>
#include <QTemporaryDir>

namespace quovan {

class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 256 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ok() const { return mounted_; }
    const QString& whyNot() const { return whyNot_; }
    QString path() const { return folder_.path(); }

    // Takes every free block (a filler file); free() gives them back.
    bool fill();
    void free();

private:
    QTemporaryDir folder_;
    int oldNamespace_ = -1;
    bool mounted_ = false;
    QString whyNot_;
};

// Skips the running test when no full disk can be made.
#define QUOVAN_REQUIRE_FULL_DISK(disk)                                          \
    do {                                                                       \
        if (!(disk).ok())                                                      \
            GTEST_SKIP() << "no full-disk stand-in: " << (disk).whyNot().toStdString(); \
    } while (0)

} // namespace quovan
