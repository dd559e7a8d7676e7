#pragma once
// The display settings as the screens read them.
#include <QString>

namespace quovan {

// "Display Units" as a unit code: 0 megabytes, 1 kilobytes, 2 gigabytes;
// absent, of another type or out of range reads as megabytes.
int storedDisplayUnits();
// "Display Badge": 0 no badge, 1 cellular, 2 Wi-Fi; anything else reads as 0.
int storedDisplayBadge();

// The orientations of most screens, asked of the device on every call: all
// four on the tablet, portrait elsewhere.
int orientationsForDeviceIdiom();

} // namespace quovan
