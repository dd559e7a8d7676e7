#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>

namespace quovan {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void systemLog(const QString& message)
{
    if (LogSink sink = g_sink.load()) {
        sink(message);
        return;
    }
    const QByteArray line = "quovan: " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

void setLogSinkForTesting(LogSink sink) { g_sink.store(sink); }

} // namespace quovan
