#pragma once
// The general pasteboard: the desktop clipboard.
#include <QString>
#include <QUrl>

namespace quovan {

class UIPasteboard {
public:
    static UIPasteboard* generalPasteboard();
    QString string() const;
    void setString(const QString& text);
    QUrl URL() const;
    void setURL(const QUrl& url);
};

} // namespace quovan
