#include "speedtest/engine/ShareReply.h"

#include <QStringDecoder>

namespace quovan {

std::optional<QString> decodeShareReply(const QByteArray& reply)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(reply);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace quovan
