#pragma once
// The device: phone or tablet idiom (a setting), orientation, model and system.
#include "platform/ui/UIKitTypes.h"
#include <QObject>
#include <QString>

namespace quovan {

class UIDevice : public QObject {
    Q_OBJECT
public:
    static UIDevice* currentDevice();

    // The user-defaults key "Device Idiom": "pad" (or "tablet") for the pad
    // idiom, anything else (or absent) the phone. Read once per process unless reset.
    static QString idiomSettingKey() { return QStringLiteral("Device Idiom"); }
    int userInterfaceIdiom() const;
    // Tests: choose the idiom (and forget the one read from the setting).
    void setUserInterfaceIdiomForTesting(int idiom);

    int orientation() const { return orientation_; }
    // Asks the application to turn the interface (when the screens on top allow it).
    void setOrientation(int orientation);

    QString model() const;         // e.g. "ThinkPad X1", or "PC"
    QString systemName() const;    // e.g. "debian"
    QString systemVersion() const; // e.g. "12"

Q_SIGNALS:
    void orientationDidChange(int orientation);

private:
    UIDevice() = default;
    mutable int idiom_ = -1;
    int orientation_ = UIInterfaceOrientationPortrait;
};

// The screen: its bounds are the window's size for the idiom, in points.
class UIScreen {
public:
    static UIScreen* mainScreen();
    CGRect bounds() const;      // portrait: phone 390 x 844, tablet 768 x 1024
    double scale() const { return 1.0; }
};

} // namespace quovan
