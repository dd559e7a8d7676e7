#pragma once
// A discovered network service as a plain value: domain, type, name and port.
// There is no service-discovery daemon here; whoever browses fills these in.
#include <QString>
#include <QtGlobal>

namespace quovan {

class NetService {
public:
    NetService() = default;
    NetService(QString domain, QString type, QString name, int port = -1)
        : domain_(std::move(domain)), type_(std::move(type)), name_(std::move(name)), port_(port)
    {
    }
    virtual ~NetService() = default;
    NetService(const NetService&) = default;
    NetService& operator=(const NetService&) = default;

    const QString& domain() const { return domain_; }
    const QString& type() const { return type_; } // e.g. "_ipp._tcp."
    const QString& name() const { return name_; }
    int port() const { return port_; } // -1 until resolved

    // <0, 0, >0: the names in the user's locale, ignoring case.
    int localizedCaseInsensitiveCompareByName(const NetService& other) const;

private:
    QString domain_;
    QString type_;
    QString name_;
    int port_ = -1;
};

} // namespace quovan
