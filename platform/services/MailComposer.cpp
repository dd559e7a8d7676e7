#include "platform/services/MailComposer.h"
#include "platform/foundation/UserDefaults.h"
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

namespace quovan {
namespace {

QString configured(const QString& key)
{
    return UserDefaults::standard().stringForKey(key).value_or(QString()).trimmed();
}

QString headerValue(const QString& text) { return MailComposer::headerText(text); }

} // namespace

QString MailComposer::headerText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            out += c;
    return out.simplified();
}

namespace {

QByteArray encodedWord(const QString& text)
{
    const QString clean = headerValue(text);
    bool ascii = true;
    for (QChar c : clean)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return clean.toLatin1();
    // Encoded words of at most ~45 bytes of UTF-8 each, whole characters only.
    QByteArray out;
    QString chunk;
    auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const qsizetype len = clean[i].isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QString ch = clean.mid(i, len);
        if ((chunk + ch).toUtf8().size() > 45)
            flush();
        chunk += ch;
        i += len - 1;
    }
    flush();
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray addressList(const QStringList& list)
{
    QStringList ok;
    for (const QString& a : list)
        if (MailComposer::isPlainAddress(a.trimmed()))
            ok << a.trimmed();
    return ok.join(QStringLiteral(", ")).toLatin1();
}

} // namespace

bool MailComposer::canSendMail() { return !configured(mailCommandSettingKey()).isEmpty(); }
bool MailComposer::canSendText() { return !configured(messageCommandSettingKey()).isEmpty(); }
bool MailComposer::isSocialServiceAvailable(const QString& service)
{
    return !service.isEmpty() && !configured(socialCommandSettingKey(service)).isEmpty();
}

bool MailComposer::isPlainAddress(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QByteArray MailComposer::buildMessage(const MailMessage& m, const QDateTime& date)
{
    QByteArray out;
    auto header = [&out](const char* name, const QByteArray& value) {
        if (!value.isEmpty())
            out += QByteArray(name) + ": " + value + "\r\n";
    };
    header("Date", QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000");
    header("To", addressList(m.toRecipients));
    header("Cc", addressList(m.ccRecipients));
    header("Bcc", addressList(m.bccRecipients));
    out += "Subject: " + encodedWord(m.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    const QByteArray bodyType = m.isHTML ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8";
    if (m.attachments.empty()) {
        out += "Content-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(m.body.toUtf8());
        return out;
    }
    const QByteArray boundary = "=_quovan_" + QByteArray::number(qHash(m.body) ^ quint64(date.toSecsSinceEpoch()), 16);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\nContent-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(m.body.toUtf8());
    for (const MailAttachment& a : m.attachments) {
        QString name = headerValue(a.fileName);
        name.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        const QString type = headerValue(a.mimeType).isEmpty() ? QStringLiteral("application/octet-stream") : headerValue(a.mimeType);
        out += "--" + boundary + "\r\nContent-Type: " + type.toLatin1() + "\r\nContent-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + encodedWord(name) + "\"\r\n\r\n";
        out += base64Lines(a.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QString MailComposer::firstErrorLine(const QByteArray& standardError)
{
    const QString text = QString::fromUtf8(standardError.left(maxErrorBytes));
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]")), Qt::SkipEmptyParts)) {
        const QString clean = headerText(line);
        if (!clean.isEmpty())
            return clean.size() > 200 ? clean.left(199) + QChar(0x2026) : clean;
    }
    return QString();
}

void MailComposer::runCommand(const QString& commandLine, const QByteArray& input, Done done, int timeoutMs)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty()) {
        if (done)
            QTimer::singleShot(0, [done]() { done(false, QStringLiteral("Nothing is set up to send.")); });
        return;
    }
    const QString program = parts.takeFirst();
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    // What the command says on standard error is kept, up to a bound; the rest is read and dropped so it never blocks.
    auto errors = std::make_shared<QByteArray>();
    auto keepErrors = [process, errors]() {
        const QByteArray chunk = process->readAllStandardError();
        if (errors->size() < maxErrorBytes)
            errors->append(chunk.left(maxErrorBytes - errors->size()));
    };
    QObject::connect(process, &QProcess::readyReadStandardError, process, keepErrors);
    auto finished = std::make_shared<bool>(false);
    auto finish = [process, done, finished, errors, keepErrors](bool ok, const QString& reason) {
        if (*finished)
            return;
        *finished = true;
        keepErrors();
        process->deleteLater();
        if (!done)
            return;
        const QString said = ok ? QString() : firstErrorLine(*errors);
        done(ok, ok ? QString() : said.isEmpty() ? reason : said);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(false, QStringLiteral("The send command could not start (%1).").arg(process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            finish(true, QString());
        else if (status == QProcess::NormalExit)
            finish(false, QStringLiteral("The send command failed (status %1).").arg(code));
        else
            finish(false, QStringLiteral("The send command was stopped by a signal."));
    });
    QObject::connect(process, &QProcess::started, process, [process, input]() {
        process->write(input);
        process->closeWriteChannel();
    });
    QTimer::singleShot(timeoutMs, process, [process, finish]() {
        finish(false, QStringLiteral("The send command took too long."));
        process->kill();
    });
    process->start(program, parts);
}

void MailComposer::sendMail(const MailMessage& message, Done done)
{
    runCommand(configured(mailCommandSettingKey()), buildMessage(message, QDateTime::currentDateTimeUtc()), std::move(done));
}

void MailComposer::sendText(const QStringList& recipients, const QString& body, Done done)
{
    QStringList to;
    for (const QString& r : recipients)
        to << headerValue(r);
    runCommand(configured(messageCommandSettingKey()), ("To: " + to.join(QStringLiteral(", ")) + "\n\n" + body).toUtf8(), std::move(done));
}

void MailComposer::sendSocialPost(const QString& service, const QString& text, const QStringList& urls, Done done)
{
    QString head;
    for (const QString& u : urls)
        head += QStringLiteral("URL: ") + headerValue(u) + QLatin1Char('\n');
    runCommand(configured(socialCommandSettingKey(service)), (head + QLatin1Char('\n') + text).toUtf8(), std::move(done));
}

} // namespace quovan
