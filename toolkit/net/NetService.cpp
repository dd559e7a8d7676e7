#include "toolkit/net/NetService.h"

#include <QCollator>

namespace quovan {

int NetService::localizedCaseInsensitiveCompareByName(const NetService& other) const
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(name_, other.name_);
}

} // namespace quovan
