#pragma once
// The base of service browsers: the domain browsed ("local." unless told).
// Browsing itself needs a discovery daemon, which is not part of this system.
#include <QString>

namespace quovan {

class NetServiceBrowser {
public:
    NetServiceBrowser() = default;
    virtual ~NetServiceBrowser() = default;
    NetServiceBrowser(const NetServiceBrowser&) = default;
    NetServiceBrowser& operator=(const NetServiceBrowser&) = default;

    const QString& domain() const { return domain_; }
    void setDomain(const QString& domain) { domain_ = domain; }

private:
    QString domain_ = QStringLiteral("local.");
};

} // namespace quovan
