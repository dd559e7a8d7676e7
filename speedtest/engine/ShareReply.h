#pragma once
// The sharing service's reply: the plain-text link of the shared result.
#include <QByteArray>
#include <QString>
#include <optional>

namespace quovan {

// The reply as text; nullopt when its bytes are not UTF-8 (an unexpected reply).
std::optional<QString> decodeShareReply(const QByteArray& reply);

} // namespace quovan
