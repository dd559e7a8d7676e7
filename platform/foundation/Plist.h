#pragma once
// Property lists: one XML reader and writer for every file of the system.
//
// Values are QVariant holding exactly one of: bool, qint64 (also int),
// quint64 (an integer above INT64_MAX, written as its decimal digits), double,
// QString, QDateTime (written in UTC to the second, as plist dates are),
// QByteArray (<data>, base64), QVariantList (<array>), QVariantMap (<dict>).
// An integer element that fits qint64 reads back as qint64, a larger
// non-negative one as quint64. Any other QVariant type is refused by the writer.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace quovan {

// The deepest nesting of arrays and dicts the writer and reader take: deep
// enough for any real file, shallow enough that neither the writer's
// recursion nor the reader's frames can exhaust memory or the stack.
inline constexpr int kPlistMaxDepth = 512;

// XML text of a plist document whose root is value; nullopt (and *error) when
// value holds a type a plist cannot carry. Characters that XML 1.0 forbids
// (control characters other than tab, LF, CR; lone surrogates; U+FFFE/FFFF)
// are replaced by U+FFFD so that the file always reads back.
std::optional<QByteArray> plistToXml(const QVariant& value, QString* error = nullptr);

// Parses XML plist text; nullopt (and *error) for anything malformed. Also
// accepts documents written by other plist writers (DOCTYPE, <integer> with
// a sign, <real> with exponents, <date> with 'Z', empty <dict/> etc).
std::optional<QVariant> plistFromXml(const QByteArray& xml, QString* error = nullptr);

// Reads a plist file; nullopt when missing, unreadable or malformed.
std::optional<QVariant> readPlistFile(const QString& path, QString* error = nullptr);

// Writes atomically (see writeFileAtomically): an interrupted or failed write
// leaves the previous file as it was and answers false.
bool writePlistFile(const QString& path, const QVariant& root, QString* error = nullptr);

// Moves a file that could not be read out of the way, to path + ".bad" (an
// older one there is replaced), so that writing a fresh file loses nothing of
// it. True when nothing is left at path.
bool keepBadFileAside(const QString& path);

} // namespace quovan
