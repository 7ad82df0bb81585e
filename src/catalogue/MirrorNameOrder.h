#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// The order of the mirror list: case-blind in the user's locale, ties broken
// by the exact text, so the order is always the same.
bool MirrorNameLess(std::string_view a, std::string_view b);

void SortMirrorNames(std::vector<std::string>& names);

} // namespace vdx
