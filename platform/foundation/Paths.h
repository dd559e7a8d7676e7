#pragma once
#include <QString>

namespace quovan {

// $XDG_DATA_HOME/quovan (default ~/.local/share/quovan), created on first use:
// the program's data folder, the parent of Documents.
QString dataDirectory();
// $XDG_DATA_HOME/quovan/Documents (default ~/.local/share/quovan/Documents), created on first use.
QString documentsDirectory();
// $XDG_CONFIG_HOME/quovan/preferences.plist (the folder is created on first use).
QString preferencesFilePath();

} // namespace quovan
