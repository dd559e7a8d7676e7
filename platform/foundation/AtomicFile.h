#pragma once
#include <QByteArray>
#include <QString>

namespace quovan {

// Replaces the file at path with bytes through a temporary file that is
// written, checked and synced before it is renamed over the old one: an
// interrupted or failed write (a full disk) leaves the previous file as it was
// and answers false (*error says why). Creates the parent folder when needed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace quovan
