#include "platform/ui/UIPasteboard.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quovan {

UIPasteboard* UIPasteboard::generalPasteboard()
{
    static UIPasteboard board;
    return &board;
}

QString UIPasteboard::string() const
{
    return QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
}

void UIPasteboard::setString(const QString& text)
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(text);
}

QUrl UIPasteboard::URL() const
{
    const QUrl url(string(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void UIPasteboard::setURL(const QUrl& url)
{
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        return;
    auto* data = new QMimeData;
    data->setUrls({url});
    data->setText(url.toString());
    c->setMimeData(data);
}

} // namespace quovan
