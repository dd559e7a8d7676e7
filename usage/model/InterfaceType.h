#pragma once

namespace quovan {

// InterfaceType of the usage monitor (counters, interface models, settings).
enum InterfaceType : int { InterfaceCellular = 1, InterfaceWifi = 2 };

} // namespace quovan
