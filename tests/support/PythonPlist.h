#pragma once
// Reads a property-list file with Python's plistlib, as another program would:
// the file's root as JSON (dates as ISO text, data as hex text).
#include <QJsonValue>
#include <QString>
#include <optional>

namespace quovan {

// nullopt when python3 cannot be run; a JSON string "error: ..." when
// plistlib refuses the file.
std::optional<QJsonValue> readPlistWithPython(const QString& path);

} // namespace quovan
