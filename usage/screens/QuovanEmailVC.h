#pragma once
// The mail composer of the usage report: fills its own subject and HTML body
// with the current billing cycle of both interfaces.
#include "platform/ui/MFMailComposeViewController.h"

#include <QString>
#include <memory>

namespace quovan {

class QuovanIfaModel;

class QuovanEmailVC : public MFMailComposeViewController, public MFMailComposeViewControllerDelegate {
    Q_OBJECT
public:
    // A composer that is its own mail-compose delegate; nullptr when nothing
    // is set up to send mail.
    static std::shared_ptr<QuovanEmailVC> make();

    // Subject and body; false (nothing set) when a template cannot be used.
    bool emailResults();
    // The HTML block of one interface ("" when its template cannot be used).
    QString emailDetails(QuovanIfaModel& ifa);
    void emailAlert(const QString& message);
    // Without a send command: the report (subject and the same values as
    // plain text) goes to the user's own mail program through a mailto:
    // address; false when there is no report or no program took it.
    static bool openInMailProgram();
    // The report's text without markup: its lines, a table row as "label: value".
    static QString plainText(const QString& html);
    // Dismisses the composer, whatever the result.
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, int result,
                                                  const QString& error) override;
};

} // namespace quovan
