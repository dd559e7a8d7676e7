#pragma once
// A mailto: address that hands a message to the user's own mail program when
// no send command is set up.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quovan {

// Recipients that are not plain addresses are left out (as when sending);
// the subject loses line breaks and control characters, so it cannot become
// a header of its own; the body's lines end in CRLF. Everything percent-encoded.
QUrl mailtoLink(const QStringList& recipients, const QString& subject, const QString& plainBody);

} // namespace quovan
