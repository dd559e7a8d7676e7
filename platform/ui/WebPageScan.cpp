#include "platform/ui/WebPageScan.h"

#include <QLatin1StringView>
#include <initializer_list>
#include <vector>

namespace quovan {

namespace {
bool is(QStringView name, QLatin1StringView tag) { return name.compare(tag, Qt::CaseInsensitive) == 0; }

bool isOneOf(QStringView name, std::initializer_list<const char*> tags)
{
    for (const char* t : tags)
        if (is(name, QLatin1StringView(t)))
            return true;
    return false;
}

bool isVoid(QStringView name)
{
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                          "track", "wbr"});
}

// Their content is not markup.
bool isRawText(QStringView name) { return isOneOf(name, {"script", "style", "title", "textarea"}); }

bool isBlock(QStringView name)
{
    return isOneOf(name, {"address", "blockquote", "center", "div", "dl", "form", "h1", "h2", "h3", "h4", "h5", "h6", "ol",
                          "p", "pre", "table", "ul"});
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == ':';
}

// The open elements, as the layout would nest them: elements that the
// markup leaves open (p, li, td...) end where the next of their kind starts.
class OpenElements {
public:
    int size() const { return int(open_.size()); }
    int tables() const { return tables_; }
    void push(QStringView name)
    {
        open_.push_back(name);
        if (is(name, QLatin1StringView("table")))
            ++tables_;
    }
    // Pops down to and including the nearest element named one of tags,
    // unless one of the stops comes first.
    void closeNearest(std::initializer_list<const char*> tags, std::initializer_list<const char*> stops = {})
    {
        for (int at = size() - 1; at >= 0; --at) {
            if (isOneOf(open_[size_t(at)], tags)) {
                popTo(at);
                return;
            }
            if (isOneOf(open_[size_t(at)], stops))
                return;
        }
    }
    // An end tag closes its element and whatever was left open inside it;
    // one without an open element is ignored.
    void close(QStringView name)
    {
        for (int at = size() - 1; at >= 0; --at) {
            if (open_[size_t(at)].compare(name, Qt::CaseInsensitive) == 0) {
                popTo(at);
                return;
            }
        }
    }
    void closeTop(std::initializer_list<const char*> tags)
    {
        if (!open_.empty() && isOneOf(open_.back(), tags))
            popTo(size() - 1);
    }

private:
    void popTo(int at)
    {
        while (size() > at) {
            if (is(open_.back(), QLatin1StringView("table")))
                --tables_;
            open_.pop_back();
        }
    }
    std::vector<QStringView> open_;
    int tables_ = 0;
};
} // namespace

WebPageShape scanWebPage(QStringView s, const WebPageLimits& limits)
{
    WebPageShape shape;
    OpenElements open;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto passed = [&]() {
        return shape.depth > limits.depth || shape.tableDepth > limits.tableDepth || shape.weight > limits.weight ||
               shape.images > limits.images || shape.textChars > limits.textChars;
    };
    while (i < n) {
        if (s[i] != u'<') {
            if (!s[i].isSpace() && ++shape.textChars > limits.textChars)
                break;
            ++i;
            continue;
        }
        if (s.mid(i, 4) == u"<!--") {
            const qsizetype end = s.indexOf(u"-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
            const qsizetype end = s.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype k = nameStart;
        while (k < n && isNameChar(s[k]))
            ++k;
        if (k == nameStart) { // a lone '<' is text
            ++shape.textChars;
            ++i;
            continue;
        }
        const QStringView name = s.mid(nameStart, k - nameStart);
        while (k < n && s[k] != u'>') {
            if (s[k] == u'"' || s[k] == u'\'') {
                const qsizetype quoteEnd = s.indexOf(s[k], k + 1);
                k = quoteEnd < 0 ? n : quoteEnd + 1;
                continue;
            }
            ++k;
        }
        const bool selfClosing = k < n && s[k - 1] == u'/';
        i = k < n ? k + 1 : n;
        if (closing) {
            open.close(name);
            continue;
        }

        ++shape.elements;
        shape.weight += 1LL << open.tables();
        if (is(name, QLatin1StringView("img")))
            ++shape.images;
        if (isRawText(name)) {
            const QString endTag = QLatin1String("</") + name.toString();
            const qsizetype end = s.indexOf(endTag, i, Qt::CaseInsensitive);
            i = end < 0 ? n : end + endTag.size();
            continue;
        }
        if (!isVoid(name) && !selfClosing) {
            if (is(name, QLatin1StringView("li")))
                open.closeNearest({"li"}, {"ul", "ol"});
            else if (isOneOf(name, {"dt", "dd"}))
                open.closeNearest({"dt", "dd"}, {"dl"});
            else if (is(name, QLatin1StringView("tr")))
                open.closeNearest({"tr"}, {"table"});
            else if (isOneOf(name, {"td", "th"}))
                open.closeNearest({"td", "th"}, {"tr", "table"});
            else if (is(name, QLatin1StringView("option")))
                open.closeTop({"option"});
            if (isBlock(name))
                open.closeTop({"p"});
            open.push(name);
            shape.depth = std::max(shape.depth, open.size());
            shape.tableDepth = std::max(shape.tableDepth, open.tables());
        }
        if (passed())
            break;
    }
    shape.withinLimits = !passed();
    return shape;
}

} // namespace quovan
