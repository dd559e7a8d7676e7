#include "usage/screens/DisplaySettings.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIDevice.h"

namespace quovan {

namespace {

// Compared as stored (64 bits), so that a huge value never narrows onto a code.
int storedCode(const QString& key)
{
    const qint64 v = UserDefaults::standard().integerForKey(key);
    return v == 1 || v == 2 ? int(v) : 0;
}

} // namespace

int storedDisplayUnits() { return storedCode(QStringLiteral("Display Units")); }

int storedDisplayBadge() { return storedCode(QStringLiteral("Display Badge")); }

int orientationsForDeviceIdiom()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? UIInterfaceOrientationMaskAll
                                                                                     : UIInterfaceOrientationMaskPortrait;
}

} // namespace quovan
