/*
 * Carries the usage report into a mail by one of two routes. A composer from make() gets the
 * subject and HTML body through emailResults(); openInMailProgram() needs no composer and flattens
 * the same HTML to plain text for a mailto address. Both routes read the two interfaces from the
 * default model and the units from the user defaults at the moment of the call.
 */
#include "usage/screens/QuovanEmailVC.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/MailtoLink.h"
#include "platform/services/Strings.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIAlertView.h"
#include "usage/model/QuovanUsageModel.h"
#include "usage/screens/QuovanEmailReport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace quovan {

namespace {

int displayUnits() { return int(UserDefaults::standard().integerForKey(QStringLiteral("Display Units"))); }

} // namespace

std::shared_ptr<QuovanEmailVC> QuovanEmailVC::make()
{
    if (!canSendMail())
        return nullptr;
    auto composer = std::make_shared<QuovanEmailVC>();
    // The delegate is a wrapper built from the composer, not the composer itself: an object that
    // holds a shared pointer to itself is never freed.
    composer->setMailComposeDelegate(std::make_shared<WeakMailComposeDelegate<QuovanEmailVC>>(composer));
    return composer;
}

bool QuovanEmailVC::emailResults()
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    // The body is built before anything is set, so a failure leaves the composer as it was.
    const std::optional<QString> body = emailResultsHtml(model.cell(), model.wifi(), displayUnits());
    if (!body)
        return false;
    setSubject(QString::fromUtf8(kEmailReportSubject));
    setMessageBody(*body, true);
    return true;
}

QString QuovanEmailVC::emailDetails(QuovanIfaModel& ifa) { return emailDetailsHtml(ifa, displayUnits()).value_or(QString()); }

void QuovanEmailVC::emailAlert(const QString& message)
{
    UIAlertView::make(QStringLiteral("Email Results Error"), message, nullptr, QStringLiteral("OK"))->show();
}

QString QuovanEmailVC::plainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QStringList lines;
    // The root frame yields text blocks and child frames in document order, and a table is a child
    // frame. Reading both in one pass keeps the lines in the order of the report.
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    // cellAt() returns the same cell for each grid position it covers. A cell that
                    // starts in column 0 and spans two columns is read at c = 0 and skipped at c =
                    // 1, so its text appears once in the row.
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.column() != c)
                        continue; // the rest of a spanning cell
                    QString text;
                    for (QTextFrame::iterator in = cell.begin(); !in.atEnd(); ++in)
                        text += in.currentBlock().text();
                    if (!text.trimmed().isEmpty())
                        cells << text.trimmed();
                }
                // A row with the cells "Total" and "5 MB" becomes "Total: 5 MB"; a row of blank
                // cells adds no line.
                if (!cells.isEmpty())
                    lines << cells.join(QStringLiteral(": "));
            }
            // An empty line sets each table off from what follows; those left at the very end are
            // removed after the loop.
            lines << QString();
        } else if (const QString text = it.currentBlock().text().trimmed(); !text.isEmpty()) {
            lines << text;
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool QuovanEmailVC::openInMailProgram()
{
    QuovanUsageModel& model = QuovanUsageModel::defaultModel();
    const std::optional<QString> body = emailResultsHtml(model.cell(), model.wifi(), displayUnits());
    if (!body)
        return false;
    return UIApplication::sharedApplication()->openURL(
        mailtoLink({}, QString::fromUtf8(kEmailReportSubject), plainText(*body)));
}

void QuovanEmailVC::mailComposeControllerDidFinishWithResult(MFMailComposeViewController*, int, const QString&)
{
    dismissViewControllerAnimated(true);
}

} // namespace quovan
