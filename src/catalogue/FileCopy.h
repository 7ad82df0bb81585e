#pragma once

#include "text/Error.h"

#include <filesystem>

namespace vdx {

// Copies the bytes of `from` into `to`, creating `to` or writing over it in
// place and cutting it to size (an existing file keeps its owner and
// permissions). With durable set the
// copy is flushed to the disk before this returns.
MaybeError CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool durable);

} // namespace vdx
