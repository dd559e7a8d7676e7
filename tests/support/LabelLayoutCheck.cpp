#include "tests/support/LabelLayoutCheck.h"
#include "platform/ui/ChartHostingView.h"
#include "platform/ui/ChartXYGraph.h"
#include "platform/ui/UIBarButtonItemView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "toolkit/ui/VazOverlayView.h"
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <optional>
#include <vector>

namespace quovan {
namespace {

// Rounding of frames and font metrics: a text this much larger still fits.
constexpr double kSlack = 1.0;
// Cells of a table row closer than this read as one ("cycle325.65 MB");
// separate labels may touch (a number's whole and decimal parts do).
constexpr double kCellGap = 4.0;

struct Text {
    QWidget* widget;
    QString text;
    QRectF painted; // in the widget's coordinates
    QSizeF needed;
    QString limit;  // why it does not fit, empty when it does
    double margin = 0; // kept free at both sides
    bool scrolls = false; // in a view that scrolls to what its edge cuts
};

QString describe(const Text& t)
{
    const QString name = t.widget->objectName().isEmpty() ? QString::fromLatin1(t.widget->metaObject()->className())
                                                          : t.widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, t.text);
}

QRectF aligned(const QRectF& frame, QSizeF size, Qt::Alignment h)
{
    double x = frame.left();
    if (h & Qt::AlignHCenter)
        x = frame.center().x() - size.width() / 2;
    else if (h & Qt::AlignRight)
        x = frame.right() - size.width();
    return QRectF(x, frame.center().y() - size.height() / 2, size.width(), size.height());
}

QString fit(QSizeF needed, QSizeF room)
{
    if (needed.width() > room.width() + kSlack)
        return QStringLiteral("needs %1 px of width, has %2").arg(std::ceil(needed.width())).arg(room.width());
    if (needed.height() > room.height() + kSlack)
        return QStringLiteral("needs %1 px of height, has %2").arg(std::ceil(needed.height())).arg(room.height());
    return QString();
}

std::optional<Text> labelText(UILabel* label)
{
    if (label->text().isEmpty())
        return std::nullopt;
    Text t{label, label->text(), {}, {}, {}};
    const QRectF frame(QPointF(0, 0), QSizeF(label->size()));
    QFont font = label->font();
    Qt::Alignment h = Qt::AlignLeft;
    if (label->textAlignment() == NSTextAlignmentCenter)
        h = Qt::AlignHCenter;
    else if (label->textAlignment() == NSTextAlignmentRight)
        h = Qt::AlignRight;
    if (label->numberOfLines() == 1) {
        font = label->fittedFont(frame.width());
        const double w = QFontMetricsF(font).horizontalAdvance(t.text);
        t.needed = QSizeF(w, QFontMetricsF(font).height());
        t.limit = fit(t.needed, frame.size());
        t.painted = aligned(frame, t.needed.boundedTo(QSizeF(frame.width(), 1e9)), h);
        return t;
    }
    const QFontMetricsF fm(font);
    const QRectF all = fm.boundingRect(QRectF(0, 0, frame.width(), 1e6), int(h) | Qt::TextWordWrap, t.text);
    t.needed = all.size();
    const int lines = int(std::lround(all.height() / fm.lineSpacing()));
    if (label->numberOfLines() > 0 && lines > label->numberOfLines())
        t.limit = QStringLiteral("needs %1 lines, may have %2").arg(lines).arg(label->numberOfLines());
    else
        t.limit = fit(t.needed, frame.size());
    t.painted = aligned(frame, t.needed.boundedTo(frame.size()), h);
    return t;
}

std::optional<Text> buttonText(UIButton* button)
{
    const QString title = button->currentTitle();
    if (title.isEmpty())
        return std::nullopt;
    const QFontMetricsF fm(button->titleFont());
    Text t{button, title, {}, {}, {}};
    const QRectF frame(QPointF(0, 0), QSizeF(button->size()));
    const UIImage img = button->imageForState(button->state());
    const double iw = img.isNull() ? 0 : img.size().width() + 6;
    t.needed = QSizeF(fm.horizontalAdvance(title) + iw, fm.height());
    t.limit = fit(t.needed, frame.size());
    const QRectF all = aligned(frame, t.needed.boundedTo(QSizeF(frame.width(), 1e9)), Qt::AlignHCenter);
    t.painted = all.adjusted(std::min(iw, all.width()), 0, 0, 0);
    return t;
}

std::optional<Text> textOf(QWidget* w)
{
    if (auto* label = qobject_cast<UILabel*>(w))
        return labelText(label);
    if (auto* button = qobject_cast<UIButton*>(w))
        return buttonText(button);
    QString text;
    QFont font = w->font();
    if (auto* bar = qobject_cast<UIBarButtonItemView*>(w)) {
        if (!bar->item()->image().isNull())
            return std::nullopt;
        text = bar->text();
        font = bar->item()->style() == UIBarButtonItemStyleDone && !bar->isBackStyle() ? UIFont::boldSystemFontOfSize(17)
                                                                                          : UIFont::systemFontOfSize(17);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->textFormat() == Qt::RichText || label->wordWrap())
            return std::nullopt;
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
    }
    if (text.isEmpty())
        return std::nullopt;
    const QFontMetricsF fm(font);
    Text t{w, text, {}, QSizeF(fm.horizontalAdvance(text), fm.height()), {}};
    const QRectF frame(QPointF(0, 0), QSizeF(w->size()));
    t.limit = fit(t.needed, frame.size());
    t.painted = aligned(frame, t.needed.boundedTo(QSizeF(frame.width(), 1e9)), Qt::AlignHCenter);
    return t;
}

// The lines of a rich-text view's document as painted, in the viewport's
// coordinates; a table cell's lines keep a margin from the next cell's.
std::vector<Text> documentTexts(QTextEdit* edit)
{
    std::vector<Text> out;
    QTextDocument* doc = edit->document();
    QWidget* port = edit->viewport();
    const QPointF scroll(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!layout || b.text().trimmed().isEmpty())
            continue;
        const bool inTable = qobject_cast<QTextTable*>(QTextCursor(b).currentTable()) != nullptr;
        const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft() - scroll;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = b.text().mid(line.textStart(), line.textLength()).trimmed();
            if (text.isEmpty())
                continue;
            Text t{port, text, {}, {}, {}};
            t.painted = QRectF(origin + line.position() + QPointF(line.cursorToX(line.textStart()), 0),
                               QSizeF(line.naturalTextWidth(), line.height()));
            t.needed = t.painted.size();
            t.margin = inTable ? kCellGap / 2 : 0;
            t.scrolls = true;
            out.push_back(t);
        }
    }
    return out;
}

bool shown(QWidget* w, QWidget* root)
{
    for (QWidget* v = w; v && v != root; v = v->parentWidget()) {
        if (v->isHidden())
            return false;
        if (auto* view = qobject_cast<UIView*>(v); view && (view->isHidden() || view->alpha() <= 0))
            return false;
    }
    return true;
}

// The part of the rectangle (in w's coordinates) that w's parents up to root
// leave visible, in root's coordinates; a scroll view's own edge does not cut.
QRectF visiblePart(QWidget* w, QWidget* root, const QRectF& rect)
{
    QRectF r = rect.translated(w->mapTo(root, QPoint(0, 0)));
    for (QWidget* v = w->parentWidget(); v; v = v->parentWidget()) {
        if (!qobject_cast<UIScrollView*>(v))
            r &= QRectF(QPointF(v->mapTo(root, QPoint(0, 0))), QSizeF(v->size()));
        if (v == root)
            break;
    }
    return r;
}

// What of the rectangle a text inside a scroll view is judged by, in root's
// coordinates: the part of the nearest scroll view its parents leave
// visible. A row partly outside it is waiting to be scrolled to, not cut.
QRectF judgedPart(QWidget* w, QWidget* root, const QRectF& whole)
{
    for (QWidget* v = w->parentWidget(); v && v != root; v = v->parentWidget())
        if (qobject_cast<UIScrollView*>(v))
            return whole & visiblePart(v, root, QRectF(QPointF(0, 0), QSizeF(v->size())));
    return whole;
}

// The overlay a text is drawn in (a popover's box is opaque over the screen
// beneath), or nullptr for the screen itself.
QWidget* overlayOf(QWidget* w, QWidget* root)
{
    for (QWidget* v = w; v && v != root; v = v->parentWidget())
        if (qobject_cast<VazOverlayView*>(v))
            return v;
    return nullptr;
}

} // namespace

QStringList clippedOrOverlappingLabels(QWidget* root)
{
    QStringList problems;
    if (!root)
        return problems;
    std::vector<std::pair<Text, QRectF>> texts; // with the visible part, in root's coordinates
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    auto add = [&](Text t) {
        QWidget* w = t.widget;
        const QRectF whole = judgedPart(w, root, t.painted.translated(w->mapTo(root, QPoint(0, 0))));
        const QRectF seen = visiblePart(w, root, t.painted);
        if (seen.isEmpty())
            return;
        if (!t.limit.isEmpty())
            problems << QStringLiteral("%1 is cut: %2").arg(describe(t), t.limit);
        else if (!t.scrolls && (seen.width() + kSlack < whole.width() || seen.height() + kSlack < whole.height()))
            problems << QStringLiteral("%1 is cut by a parent: %2 of %3 px wide, %4 of %5 px high shown")
                            .arg(describe(t))
                            .arg(std::floor(seen.width())).arg(std::ceil(whole.width()))
                            .arg(std::floor(seen.height())).arg(std::ceil(whole.height()));
        texts.emplace_back(std::move(t), seen);
    };
    for (QWidget* w : all) {
        if (!shown(w, root) || w->width() <= 0 || w->height() <= 0)
            continue;
        // A chart's title must fit the chart and stay clear of the plot area.
        if (auto* chart = qobject_cast<ChartHostingView*>(w); chart && chart->hostedGraph() && !chart->hostedGraph()->title.isEmpty()) {
            const ChartXYGraph& graph = *chart->hostedGraph();
            const QRectF bounds(QPointF(0, 0), QSizeF(chart->size()));
            Text t{chart, graph.title, graph.titleRect(bounds), {}, {}};
            t.needed = t.painted.size();
            if (!bounds.contains(t.painted.adjusted(kSlack, kSlack, -kSlack, -kSlack)))
                t.limit = QStringLiteral("the title does not fit the chart's %1 x %2 px").arg(bounds.width()).arg(bounds.height());
            else if (const QRectF both = t.painted.intersected(graph.plotAreaRect(bounds)); both.width() > kSlack && both.height() > kSlack)
                t.limit = QStringLiteral("the plot area is drawn over %1 px of the title's height").arg(std::ceil(both.height()));
            add(std::move(t));
            continue;
        }
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            for (Text& t : documentTexts(edit))
                add(std::move(t));
        } else if (std::optional<Text> t = textOf(w)) {
            add(std::move(*t));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (overlayOf(texts[i].first.widget, root) != overlayOf(texts[j].first.widget, root))
                continue;
            const double ma = texts[i].first.margin, mb = texts[j].first.margin;
            const QRectF a = texts[i].second.adjusted(-ma, 0, ma, 0);
            const QRectF b = texts[j].second.adjusted(-mb, 0, mb, 0);
            if (const QRectF both = a.intersected(b); both.width() > kSlack / 2 && both.height() > kSlack / 2)
                problems << QStringLiteral("%1 and %2 overlap").arg(describe(texts[i].first), describe(texts[j].first));
        }
    return problems;
}

} // namespace quovan
