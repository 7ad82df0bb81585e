// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace vdx {

// Code-page texts ordered without regard to case, as QCollator orders them
// upper-cased in a locale with Qt::CaseInsensitive (in the C locale: by
// character codes, a shorter text first).
class CaseBlindOrder {
public:
    explicit CaseBlindOrder(const QLocale& locale);
    CaseBlindOrder(const CaseBlindOrder&) = delete;
    CaseBlindOrder& operator=(const CaseBlindOrder&) = delete;
    ~CaseBlindOrder();

    // Below, equal or above 0 as text a sorts before, with or after text b.
    int compare(std::string_view a, std::string_view b) const;

    // The indexes 0..count-1 of texts in order; equal texts keep the order
    // of their indexes. textOf(index, out) gives a text; it is called from
    // two threads at once. Each text's sort key is made once, and only its
    // first bytes are kept, side by side in one block: a million texts cost
    // no million allocations, and most comparisons look at those bytes only.
    using TextOf = std::function<void(size_t index, std::string& out)>;
    std::vector<size_t> sorted(size_t count, const TextOf& textOf) const;

    // How many bytes of each key are kept.
    static constexpr size_t kKeptBytes = 128;

private:
    // Appends the text's whole sort key; key bytes are never 0.
    void appendKey(UCollator* collator, std::string_view text, std::u16string& upper, std::string& key) const;
    void toUpperUtf16(std::string_view text, std::u16string& out) const;

    UCollator* m_collator = nullptr;  // none in the C locale
    std::array<unsigned char, 256> m_rank{};  // the C locale's key byte for each byte
    std::array<char16_t, 256> m_upper{};  // each byte's upper-cased character
    mutable std::u16string m_text;
    mutable std::u16string m_other;
};

}  // namespace vdx
