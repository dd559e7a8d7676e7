#pragma once
// A service with a readable name for its type (nil until resolved).
#include "toolkit/net/NetService.h"

namespace quovan {

class VazNetService : public NetService {
public:
    VazNetService() = default;
    explicit VazNetService(const NetService& service) : NetService(service) {}

    // The same service: name, type and domain all equal.
    bool isSameService(const NetService& other) const;

    const QString& typeName() const { return typeName_; }
    void setTypeName(const QString& name) { typeName_ = name; }

private:
    QString typeName_;
};

} // namespace quovan
