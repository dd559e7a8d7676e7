#pragma once
#include <QString>
#include <unistd.h>

namespace quovan {

// Tests that make network namespaces or raw sockets need root.
inline bool runningAsRoot() { return ::geteuid() == 0; }

#define QUOVAN_REQUIRE_ROOT()                                                   \
    do {                                                                       \
        if (!::quovan::runningAsRoot())                                        \
            GTEST_SKIP() << "needs root (network namespaces / raw sockets)";   \
    } while (0)

// Folder of this source tree, for fixtures under tests/data.
inline QString sourceDir() { return QStringLiteral(QUOVAN_SOURCE_DIR); }

} // namespace quovan
