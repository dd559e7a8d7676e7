#pragma once
#include <QString>

namespace quovan {

// The system log: one line on stderr (and nothing else). Never pass a secret.
void systemLog(const QString& message);

// Lets tests capture what would go to the log; pass nullptr to restore stderr.
using LogSink = void (*)(const QString& line);
void setLogSinkForTesting(LogSink sink);

} // namespace quovan
