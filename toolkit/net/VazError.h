#pragma once
// An error object as handed across a delegate boundary: a domain and a code,
// no user information.
#include <QString>

namespace quovan {

struct VazError {
    QString domain;
    int code = 0;

    friend bool operator==(const VazError&, const VazError&) = default;
};

} // namespace quovan
