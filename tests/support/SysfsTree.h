#pragma once
// A made-up tree of the kernel's per-interface folders (as under
// /sys/class/net) in a temporary folder, for the interface-role rule.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quovan {

class SysfsTree {
public:
    // kind: "ether" (a device behind it), "bridge", "veth", "tunnel", "wireless", "wwan", "loopback"
    void add(const QString& name, const QString& kind)
    {
        QDir root(dir_.path());
        ASSERT_TRUE(root.mkpath(name));
        const QString at = dir_.path() + "/" + name;
        auto write = [&](const QString& file, const QByteArray& text) {
            QFile f(at + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("type", kind == "tunnel" ? "65534\n" : kind == "loopback" ? "772\n" : "1\n");
        write("uevent", kind == "wwan" ? "DEVTYPE=wwan\nINTERFACE=" + name.toLatin1() + "\n"
                                       : "INTERFACE=" + name.toLatin1() + "\n");
        QStringList folders;
        if (kind == "ether" || kind == "wireless" || kind == "wwan")
            folders << "device";
        if (kind == "wireless" || kind == "bridge")
            folders << kind;
        for (const QString& folder : folders)
            ASSERT_TRUE(root.mkpath(name + "/" + folder));
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace quovan
