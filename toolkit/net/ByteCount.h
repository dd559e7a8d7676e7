#pragma once
#include <cstdint>

namespace quovan {

// Bytes; all bits set stands for a count that is not available.
using ByteCount = std::uint64_t;
inline constexpr ByteCount UnknownByteCount = ~ByteCount(0);

} // namespace quovan
