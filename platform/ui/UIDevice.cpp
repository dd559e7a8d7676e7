#include "platform/ui/UIDevice.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include <QFile>
#include <QSysInfo>

namespace quovan {

UIDevice* UIDevice::currentDevice()
{
    static UIDevice* device = new UIDevice;
    return device;
}

int UIDevice::userInterfaceIdiom() const
{
    if (idiom_ < 0) {
        const QString v = UserDefaults::standard().stringForKey(idiomSettingKey()).value_or(QString()).toLower();
        idiom_ = (v == QLatin1String("pad") || v == QLatin1String("tablet")) ? UIUserInterfaceIdiomPad
                                                                             : UIUserInterfaceIdiomPhone;
    }
    return idiom_;
}

void UIDevice::setUserInterfaceIdiomForTesting(int idiom) { idiom_ = idiom; }

void UIDevice::setOrientation(int orientation)
{
    if (orientation < UIInterfaceOrientationPortrait || orientation > UIInterfaceOrientationLandscapeLeft)
        return;
    orientation_ = orientation;
    Q_EMIT orientationDidChange(orientation);
    UIApplication::sharedApplication()->attemptRotationToDeviceOrientation();
}

QString UIDevice::model() const
{
    QFile f(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(f.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("PC");
}

QString UIDevice::systemName() const { return QSysInfo::productType(); }
QString UIDevice::systemVersion() const { return QSysInfo::productVersion(); }

UIScreen* UIScreen::mainScreen()
{
    static UIScreen screen;
    return &screen;
}

CGRect UIScreen::bounds() const
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad ? CGRect(0, 0, 768, 1024)
                                                                                      : CGRect(0, 0, 390, 844);
}

} // namespace quovan
