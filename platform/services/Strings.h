#pragma once
// Localized user-facing texts, looked up by their English text.
//
// Translations are property-list resources "Localizable-<lang>.plist" (a
// dictionary from English text to translation), where <lang> is the locale's
// name ("de_DE") or its language ("de"). A text without a translation is
// shown as the English text itself.
#include <QLocale>
#include <QString>

namespace quovan {

QString localizedString(const QString& englishKey);

// The name the program shows its user: the window system's display name when
// there is a GUI, else the application name.
QString applicationDisplayName();

class Strings {
public:
    // Tests: the locale to translate into (QLocale::system() by default).
    static void setLocaleForTesting(const QLocale& locale);
};

} // namespace quovan
