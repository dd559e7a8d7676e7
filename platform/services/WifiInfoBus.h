#pragma once
// Small helpers to read properties of desktop services on the system D-Bus
// (NetworkManager, ModemManager) with a short time-out, so that a missing or
// hung service never stalls the window.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quovan {

constexpr int kSystemBusTimeoutMs = 700;

bool systemBusHasService(const QString& service);
// The property's value (unwrapped from its variant); invalid on any failure.
QVariant systemBusProperty(const QString& service, const QString& path, const QString& interface,
                           const QString& property);
// An "ao" value as paths.
QStringList objectPathList(const QVariant& value);

} // namespace quovan
