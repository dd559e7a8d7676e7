#include "platform/services/MailtoLink.h"
#include "platform/services/MailComposer.h"

namespace quovan {

QUrl mailtoLink(const QStringList& recipients, const QString& subject, const QString& plainBody)
{
    QStringList to;
    for (const QString& r : recipients)
        if (const QString a = r.trimmed(); MailComposer::isPlainAddress(a))
            to << QString::fromLatin1(QUrl::toPercentEncoding(a, "@"));
    QString body = plainBody;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray encoded = "mailto:" + to.join(QLatin1Char(',')).toLatin1();
    QByteArray query;
    if (const QString s = MailComposer::headerText(subject); !s.isEmpty())
        query += "subject=" + QUrl::toPercentEncoding(s);
    if (!body.isEmpty())
        query += QByteArray(query.isEmpty() ? "" : "&") + "body=" + QUrl::toPercentEncoding(body);
    if (!query.isEmpty())
        encoded += "?" + query;
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace quovan
