#include "platform/foundation/Plist.h"

#include "platform/foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <vector>

namespace quovan {

namespace {

constexpr int kMaxDepth = kPlistMaxDepth;

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// ---- writing -------------------------------------------------------------

bool isForbiddenInXml(char32_t c)
{
    if (c < 0x20)
        return c != 0x09 && c != 0x0A && c != 0x0D;
    return c == 0xFFFE || c == 0xFFFF;
}

// Escaped character data. Forbidden characters and lone surrogates become
// U+FFFD; CR is written as a reference, which a parser would otherwise turn
// into LF.
void appendEscaped(QString& out, const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || isForbiddenInXml(c.unicode())) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
}

QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // QString::number ignores the locale: never "48,5".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

class Writer {
public:
    QString out;
    QString error;

    bool write(const QVariant& v, int depth)
    {
        if (depth > kMaxDepth) {
            error = QStringLiteral("value nested deeper than %1 levels").arg(kMaxDepth);
            return false;
        }
        const QString indent(depth, QLatin1Char('\t'));
        switch (v.typeId()) {
        case QMetaType::Bool:
            out += indent + (v.toBool() ? QLatin1String("<true/>\n") : QLatin1String("<false/>\n"));
            return true;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            out += indent + QLatin1String("<integer>") + QString::number(v.toLongLong()) +
                   QLatin1String("</integer>\n");
            return true;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            out += indent + QLatin1String("<integer>") + QString::number(v.toULongLong()) +
                   QLatin1String("</integer>\n");
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            out += indent + QLatin1String("<real>") + realText(v.toDouble()) + QLatin1String("</real>\n");
            return true;
        case QMetaType::QString:
            out += indent + QLatin1String("<string>");
            appendEscaped(out, v.toString());
            out += QLatin1String("</string>\n");
            return true;
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            if (!t.isValid()) {
                error = QStringLiteral("an invalid date cannot be written");
                return false;
            }
            out += indent + QLatin1String("<date>") +
                   t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1String("Z</date>\n");
            return true;
        }
        case QMetaType::QByteArray:
            out += indent + QLatin1String("<data>") + QString::fromLatin1(v.toByteArray().toBase64()) +
                   QLatin1String("</data>\n");
            return true;
        case QMetaType::QVariantList: {
            const QVariantList list = v.toList();
            if (list.isEmpty()) {
                out += indent + QLatin1String("<array/>\n");
                return true;
            }
            out += indent + QLatin1String("<array>\n");
            for (const QVariant& item : list)
                if (!write(item, depth + 1))
                    return false;
            out += indent + QLatin1String("</array>\n");
            return true;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = v.toMap();
            if (map.isEmpty()) {
                out += indent + QLatin1String("<dict/>\n");
                return true;
            }
            out += indent + QLatin1String("<dict>\n");
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                out += indent + QLatin1String("\t<key>");
                appendEscaped(out, it.key());
                out += QLatin1String("</key>\n");
                if (!write(it.value(), depth + 1))
                    return false;
            }
            out += indent + QLatin1String("</dict>\n");
            return true;
        }
        default:
            error = QStringLiteral("a plist cannot hold a value of type %1")
                        .arg(QString::fromLatin1(v.isValid() ? v.typeName() : "invalid"));
            return false;
        }
    }
};

// ---- reading -------------------------------------------------------------

// The document's declared encoding, when it has an XML declaration.
QByteArray declaredEncoding(const QByteArray& xml)
{
    static const QRegularExpression decl(
        QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])"));
    const auto m = decl.match(QString::fromLatin1(xml.left(200)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

// UTF-16 text (by its byte-order mark, or "<" as the first unit) that
// decodes cleanly and pairs every surrogate: a lone one would be rewritten
// as another character, so the text is as malformed as bad UTF-8.
std::optional<bool> isValidUtf16(const QByteArray& bytes)
{
    const bool le = bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArray("<\0", 2));
    const bool be = bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0<", 2));
    if (!le && !be)
        return std::nullopt;
    if (bytes.size() % 2 != 0)
        return false;
    QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

std::optional<QVariant> integerFrom(const QString& raw)
{
    const QString text = raw.trimmed();
    bool ok = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const quint64 u = text.mid(2).toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        return u <= quint64(std::numeric_limits<qint64>::max()) ? QVariant(qint64(u)) : QVariant(u);
    }
    const qint64 s = text.toLongLong(&ok, 10);
    if (ok)
        return QVariant(s);
    if (text.startsWith(QLatin1Char('-')))
        return std::nullopt;
    const quint64 u = text.toULongLong(&ok, 10);
    if (ok)
        return QVariant(u);
    return std::nullopt;
}

std::optional<double> realFrom(const QString& raw)
{
    const QString text = raw.trimmed().toLower();
    QString body = text;
    double sign = 1;
    if (body.startsWith(QLatin1Char('+')) || body.startsWith(QLatin1Char('-'))) {
        sign = body.startsWith(QLatin1Char('-')) ? -1 : 1;
        body = body.mid(1);
    }
    if (body == QLatin1String("inf") || body == QLatin1String("infinity"))
        return sign * std::numeric_limits<double>::infinity();
    if (body == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double d = text.toDouble(&ok); // QString::toDouble uses the C locale
    if (!ok || body.isEmpty() || !(body.at(0).isDigit() || body.at(0) == QLatin1Char('.')))
        return std::nullopt;
    return d;
}

std::optional<QDateTime> dateFrom(const QString& raw)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})(?:-(\d\d)(?:-(\d\d)(?:T(\d\d)(?::(\d\d)(?::(\d\d))?)?)?)?)?Z$)"));
    const auto m = re.match(raw.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    auto part = [&](int i, int fallback) { return m.captured(i).isEmpty() ? fallback : m.captured(i).toInt(); };
    const QDate date(part(1, 1), part(2, 1), part(3, 1));
    const QTime time(part(4, 0), part(5, 0), part(6, 0));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

struct Frame {
    bool isDict = false;
    QVariantList list;
    QVariantMap map;
    QString key;
    bool hasKey = false;
};

class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml_(xml) {}

    std::optional<QVariant> parse(QString* error)
    {
        const std::optional<QVariant> result = run();
        if (!result)
            setError(error, error_);
        return result;
    }

private:
    QXmlStreamReader xml_;
    std::vector<Frame> stack_;
    std::optional<QVariant> root_;
    bool inPlist_ = false;
    bool sawPlist_ = false;
    QString error_;

    bool fail(const QString& message)
    {
        error_ = QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(message);
        return false;
    }

    bool place(QVariant value)
    {
        if (stack_.empty()) {
            if (root_)
                return fail(QStringLiteral("more than one top-level value"));
            root_ = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (!top.isDict) {
            top.list.append(std::move(value));
            return true;
        }
        if (!top.hasKey)
            return fail(QStringLiteral("dictionary value without a key"));
        top.map.insert(top.key, std::move(value));
        top.hasKey = false;
        return true;
    }

    // Text of a leaf element. Child elements are an error, and so is an
    // entity the reader cannot resolve (an external one): dropping it would
    // change the text silently.
    std::optional<QString> leafText()
    {
        QString text;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters: text += xml_.text(); break;
            case QXmlStreamReader::EndElement: return text;
            case QXmlStreamReader::StartElement:
                xml_.raiseError(QStringLiteral("unexpected <%1> inside a value").arg(xml_.name().left(40)));
                return std::nullopt;
            case QXmlStreamReader::EntityReference:
                xml_.raiseError(QStringLiteral("unresolved entity &%1;").arg(xml_.name().left(40)));
                return std::nullopt;
            default: break; // comments, processing instructions
            }
        }
        return std::nullopt;
    }

    bool startElement()
    {
        const QStringView name = xml_.name();
        if (name == QLatin1String("plist")) {
            if (inPlist_ || sawPlist_ || !stack_.empty() || root_)
                return fail(QStringLiteral("misplaced <plist>"));
            inPlist_ = sawPlist_ = true;
            return true;
        }
        const bool parentIsDict = !stack_.empty() && stack_.back().isDict;
        if (name == QLatin1String("key")) {
            if (!parentIsDict || stack_.back().hasKey)
                return fail(QStringLiteral("misplaced <key>"));
            const auto text = leafText();
            if (!text)
                return fail(xml_.errorString());
            stack_.back().key = *text;
            stack_.back().hasKey = true;
            return true;
        }
        if (parentIsDict && !stack_.back().hasKey)
            return fail(QStringLiteral("<%1> in a dictionary needs a <key> before it").arg(name));
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            if (int(stack_.size()) >= kMaxDepth)
                return fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
            Frame frame;
            frame.isDict = name == QLatin1String("dict");
            stack_.push_back(std::move(frame));
            return true;
        }
        const QString tag = name.toString();
        static const QStringList leaves = {QStringLiteral("string"), QStringLiteral("true"),
                                           QStringLiteral("false"),  QStringLiteral("integer"),
                                           QStringLiteral("real"),   QStringLiteral("date"),
                                           QStringLiteral("data")};
        if (!leaves.contains(tag))
            return fail(QStringLiteral("unknown element <%1>").arg(tag.left(40)));
        const auto text = leafText();
        if (!text)
            return fail(xml_.errorString());
        if (tag == QLatin1String("string"))
            return place(*text);
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            if (!text->trimmed().isEmpty())
                return fail(QStringLiteral("<%1> must be empty").arg(tag));
            return place(tag == QLatin1String("true"));
        }
        if (tag == QLatin1String("integer")) {
            const auto v = integerFrom(*text);
            return v ? place(*v) : fail(QStringLiteral("bad integer \"%1\"").arg(text->left(40)));
        }
        if (tag == QLatin1String("real")) {
            const auto v = realFrom(*text);
            return v ? place(*v) : fail(QStringLiteral("bad real \"%1\"").arg(text->left(40)));
        }
        if (tag == QLatin1String("date")) {
            const auto v = dateFrom(*text);
            return v ? place(*v) : fail(QStringLiteral("bad date \"%1\"").arg(text->left(40)));
        }
        const QByteArray compact = text->toLatin1().simplified().replace(' ', "");
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? place(*decoded) : fail(QStringLiteral("bad base64 in <data>"));
    }

    bool endElement()
    {
        const QStringView name = xml_.name();
        if (name == QLatin1String("plist")) {
            inPlist_ = false;
            return true;
        }
        // Only containers reach here: leaves are consumed by readElementText.
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.isDict && frame.hasKey)
            return fail(QStringLiteral("key \"%1\" has no value").arg(frame.key.left(40)));
        return place(frame.isDict ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list)));
    }

    std::optional<QVariant> run()
    {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return std::nullopt;
                break;
            case QXmlStreamReader::EndElement:
                if (!endElement())
                    return std::nullopt;
                break;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace()) {
                    fail(QStringLiteral("text outside a value"));
                    return std::nullopt;
                }
                break;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("undeclared entity"));
                return std::nullopt;
            case QXmlStreamReader::DTD:
                // The reader would silently drop an external entity's text.
                for (const QXmlStreamEntityDeclaration& e : xml_.entityDeclarations())
                    if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) {
                        fail(QStringLiteral("external entity &%1; is not read").arg(e.name().left(40)));
                        return std::nullopt;
                    }
                break;
            default:
                break;
            }
        }
        if (xml_.hasError()) {
            fail(xml_.errorString());
            return std::nullopt;
        }
        if (!root_) {
            fail(QStringLiteral("no value in the document"));
            return std::nullopt;
        }
        return root_;
    }
};

} // namespace

std::optional<QByteArray> plistToXml(const QVariant& value, QString* error)
{
    Writer writer;
    writer.out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    if (!writer.write(value, 0)) {
        setError(error, writer.error);
        return std::nullopt;
    }
    writer.out += QLatin1String("</plist>\n");
    return writer.out.toUtf8();
}

std::optional<QVariant> plistFromXml(const QByteArray& xml, QString* error)
{
    const QByteArray encoding = declaredEncoding(xml);
    const std::optional<bool> utf16 = isValidUtf16(xml);
    if (utf16 && !*utf16) {
        setError(error, QStringLiteral("the text is not valid UTF-16"));
        return std::nullopt;
    }
    if (!utf16 && (encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8") && !isValidUtf8(xml)) {
        setError(error, QStringLiteral("the text is not valid UTF-8"));
        return std::nullopt;
    }
    return Reader(xml).parse(error);
}

std::optional<QVariant> readPlistFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString why;
    auto value = plistFromXml(bytes, &why);
    if (!value)
        setError(error, QStringLiteral("%1: %2").arg(path, why));
    return value;
}

bool writePlistFile(const QString& path, const QVariant& root, QString* error)
{
    const auto xml = plistToXml(root, error);
    return xml && writeFileAtomically(path, *xml, error);
}

bool keepBadFileAside(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    return QFile::rename(path, aside);
}

} // namespace quovan
