// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vdx {

// A size as people type it: "123" (bytes), "700K", "700M", "4G", "1.5T";
// the unit letter in either case, perhaps followed by "B" or "iB". Units
// are powers of 1024, as file managers and du count. Nothing for text that
// is not a size or a size beyond 2^63 bytes.
std::optional<uint64_t> ParseByteSize(std::string_view text);

// A size as people read it, in the user's locale: "146.5 KB", "1,000 bytes".
QString ByteSizeText(uint64_t bytes);

// The widest texts ByteSizeText gives in the user's locale, so a column of
// sizes can be made wide enough for all of them.
QStringList WidestByteSizeTexts();

}  // namespace vdx
