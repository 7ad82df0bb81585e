// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QCollator;
class QLocale;

namespace vdx {

// The order of the mirror list: case-blind in the user's locale, ties broken
// by the exact text, so the order is always the same.
bool MirrorNameLess(std::string_view a, std::string_view b);

void SortMirrorNames(std::vector<std::string>& names);

// The same order in a chosen locale (the functions above use the user's).
QCollator MirrorNameCollator(const QLocale& locale);
bool MirrorNameLess(std::string_view a, std::string_view b, const QCollator& collator);
void SortMirrorNames(std::vector<std::string>& names, const QCollator& collator);

// The positions of names (0 to size - 1) in the order MirrorNameLess with
// that collator puts them. Each name's sort key is made once, so many names
// cost one key each and no collation per comparison.
std::vector<uint32_t> MirrorNameOrderOf(const std::vector<std::string_view>& names,
                                        const QCollator& collator);

}  // namespace vdx
