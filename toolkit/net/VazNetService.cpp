#include "toolkit/net/VazNetService.h"

namespace quovan {

bool VazNetService::isSameService(const NetService& other) const
{
    return name() == other.name() && type() == other.type() && domain() == other.domain();
}

} // namespace quovan
