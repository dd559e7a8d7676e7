#include "platform/foundation/TextFormat.h"

namespace quovan {

std::optional<QString> formatText(const QString& format, const QVariantList& args)
{
    QString out;
    out.reserve(format.size() + 32 * int(args.size()));
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QStringView rest = QStringView(format).mid(i + 1);
        if (rest.startsWith(u'%')) {
            out += u'%';
            i += 1;
        } else if (rest.startsWith(u'@') || rest.startsWith(u'd') || rest.startsWith(u".02f")) {
            if (next >= args.size())
                return std::nullopt;
            const QVariant& arg = args[next++];
            if (rest.startsWith(u'@')) {
                out += arg.toString();
                i += 1;
            } else if (rest.startsWith(u'd')) {
                out += QString::number(arg.toLongLong());
                i += 1;
            } else {
                out += QString::number(arg.toDouble(), 'f', 2);
                i += 4;
            }
        } else {
            out += c;
        }
    }
    if (next != args.size())
        return std::nullopt;
    return out;
}

std::optional<QString> fillFormat(const QString& format, const QStringList& values)
{
    // Only "%@" and "%%" are placeholders here; anything else stays literal.
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'@') {
            if (next >= values.size())
                return std::nullopt;
            out += values[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    if (next != values.size())
        return std::nullopt;
    return out;
}

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace quovan
