// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/TextTable.h"

namespace vdx {

// Range-checked access to a fixed array of texts; the empty string is static so that text() can
// return a reference for a bad index too.
const std::string& TextTable::text(int index) const
{
    static const std::string kEmpty;
    if (index < 0 || index >= kSize)
        return kEmpty;
    return m_texts[size_t(index)];
}

void TextTable::setText(int index, std::string value)
{
    if (index >= 0 && index < kSize)
        m_texts[size_t(index)] = std::move(value);
}

}  // namespace vdx
