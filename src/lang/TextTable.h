// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vdx {

// The message texts, dialog titles and status pieces; "text N" is entry N.
// All 1001 entries start empty; only the language loader writes them.
class TextTable {
public:
    static constexpr int kSize = 1001;

    // Empty for an index outside 0..1000.
    const std::string& text(int index) const;
    // Ignores an index outside 0..1000.
    void setText(int index, std::string value);

private:
    std::array<std::string, kSize> m_texts;
};

}  // namespace vdx
