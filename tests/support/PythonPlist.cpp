#include "tests/support/PythonPlist.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace quovan {

std::optional<QJsonValue> readPlistWithPython(const QString& path)
{
    static const char* script = R"PY(
import plistlib, sys, json, datetime
def plain(v):
    if isinstance(v, dict): return {k: plain(x) for k, x in v.items()}
    if isinstance(v, list): return [plain(x) for x in v]
    if isinstance(v, datetime.datetime): return v.isoformat()
    if isinstance(v, bytes): return v.hex()
    return v
try:
    with open(sys.argv[1], 'rb') as f:
        print(json.dumps({'root': plain(plistlib.load(f))}))
except Exception as e:
    print(json.dumps({'root': 'error: %s' % e}))
)PY";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForStarted(10000))
        return std::nullopt;
    python.waitForFinished(30000);
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput());
    return doc.object().value(QStringLiteral("root"));
}

} // namespace quovan
