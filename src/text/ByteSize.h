#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vdx {

// A size as people type it: "123" (bytes), "700K", "700M", "4G", "1.5T";
// the unit letter in either case, perhaps followed by "B" or "iB". Units
// are powers of 1024, as file managers and du count. Nothing for text that
// is not a size or a size beyond 2^63 bytes.
std::optional<uint64_t> ParseByteSize(std::string_view text);

}  // namespace vdx
