#pragma once
// Sending mail (and, through the same path, text messages and social posts)
// on a desktop: a command configured in the user defaults gets the message
// on its standard input, e.g. "Mail Command" = "/usr/sbin/sendmail -t -i".
// Nothing configured means nothing is set up to send: can-send is false and
// the callers' "no composer" paths apply.
//
// The command line is a setting, split into program and arguments without a
// shell; nothing from the message is ever put on it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quovan {

struct MailAttachment {
    QByteArray data;
    QString mimeType;
    QString fileName;
};

struct MailMessage {
    QStringList toRecipients, ccRecipients, bccRecipients;
    QString subject;
    QString body;
    bool isHTML = false;
    std::vector<MailAttachment> attachments;
};

class MailComposer {
public:
    static QString mailCommandSettingKey() { return QStringLiteral("Mail Command"); }
    static QString messageCommandSettingKey() { return QStringLiteral("Message Command"); }
    // "Social Command facebook", "Social Command twitter", ...
    static QString socialCommandSettingKey(const QString& service) { return QStringLiteral("Social Command ") + service; }

    static bool canSendMail();
    static bool canSendText();
    static bool isSocialServiceAvailable(const QString& service);

    // The message as RFC 5322 text (CRLF lines). Header values lose line
    // breaks and other control characters, so no text of the message can add
    // a header; recipients that are not plain addresses are left out; a
    // non-ASCII subject is an encoded word; the body is UTF-8 in base64.
    static QByteArray buildMessage(const MailMessage& message, const QDateTime& date);
    // A plain address (no spaces, brackets or control characters, one "@").
    static bool isPlainAddress(const QString& address);
    // Text fit for one header line: line breaks and tabs become spaces, other
    // control characters go, runs of spaces become one.
    static QString headerText(const QString& text);

    using Done = std::function<void(bool sent, const QString& error)>;
    // Sends through "Mail Command"; done runs on the main thread (failed at
    // once when nothing is configured).
    static void sendMail(const MailMessage& message, Done done);
    // Text messages and posts: "To: ..." / "URL: ..." lines, a blank line, then the text.
    static void sendText(const QStringList& recipients, const QString& body, Done done);
    static void sendSocialPost(const QString& service, const QString& text, const QStringList& urls, Done done);

    // Runs a command line (program and arguments, no shell) with input on its
    // standard input; done(true) when it exits with status 0 within the time.
    // Otherwise the error is the first line the command wrote to its standard
    // error, or what went wrong when it wrote none (could not start, exit
    // status, stopped by a signal, took too long).
    static void runCommand(const QString& commandLine, const QByteArray& input, Done done, int timeoutMs = 30000);
    // How much of a command's standard error is kept.
    static constexpr qsizetype maxErrorBytes = 4096;
    // The first line of the bytes with text in it, as one line of at most 200
    // characters without control characters; empty when there is none.
    static QString firstErrorLine(const QByteArray& standardError);
};

} // namespace quovan
