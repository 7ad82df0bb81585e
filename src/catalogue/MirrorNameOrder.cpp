// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorNameOrder.h"

#include "text/CodePage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace vdx {

namespace {

// Building a collator is costly and QCollator is not safe to share between
// threads, so each thread keeps one for the user's locale.
const QCollator& UserCollator()
{
    thread_local const QCollator collator = MirrorNameCollator(QLocale::system());
    return collator;
}

// Names are code-page bytes: the collator sees them decoded, the tie-break
// compares the bytes (std::string_view compares them as unsigned).
bool Less(const QCollator& collator, const QString& decodedA, std::string_view a, const QString& decodedB,
          std::string_view b)
{
    int order = collator.compare(decodedA, decodedB);
    if (order != 0)
        return order < 0;
    return a < b;
}

}  // namespace

QCollator MirrorNameCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool MirrorNameLess(std::string_view a, std::string_view b, const QCollator& collator)
{
    return Less(collator, DecodeCp1252(a), a, DecodeCp1252(b), b);
}

bool MirrorNameLess(std::string_view a, std::string_view b)
{
    return MirrorNameLess(a, b, UserCollator());
}

void SortMirrorNames(std::vector<std::string>& names, const QCollator& collator)
{
    // Decode each name once rather than at every comparison.
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(DecodeCp1252(name), std::move(name));
    std::sort(keyed.begin(), keyed.end(), [&collator](const auto& x, const auto& y) {
        return Less(collator, x.first, x.second, y.first, y.second);
    });
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

namespace {

// Without a language the collator compares case-blind by character code
// after the Unicode case folding, one UTF-16 unit at a time, and its sort
// keys ignore the case setting. So the order is made here: each byte stands
// for the rank of its folded character among the folded characters of the
// code page (from 1, so that 0 can pad a short name), and ranks compare as
// the folded characters do.
struct FoldedRanks {
    unsigned char rank[256];
    FoldedRanks()
    {
        char16_t folded[256];
        std::vector<char16_t> distinct;
        for (int byte = 0; byte < 256; ++byte) {
            folded[byte] = QChar(Cp1252ToUnicode(static_cast<unsigned char>(byte))).toCaseFolded().unicode();
            distinct.push_back(folded[byte]);
        }
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (int byte = 0; byte < 256; ++byte)
            rank[byte] = static_cast<unsigned char>(
                1 + (std::lower_bound(distinct.begin(), distinct.end(), folded[byte]) - distinct.begin()));
    }
};

std::vector<uint32_t> FoldedOrder(const std::vector<std::string_view>& names)
{
    static const FoldedRanks folded;
    constexpr size_t kHeadLength = 16;
    // The ranks of the first 16 bytes beside the position settle nearly
    // every comparison without a trip to the names.
    struct Entry {
        uint64_t head[2];
        uint32_t position;
    };
    std::vector<Entry> entries(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        Entry& entry = entries[i];
        entry.position = uint32_t(i);
        for (size_t k = 0; k < kHeadLength; ++k)
            entry.head[k / 8] = (entry.head[k / 8] << 8) |
                (k < names[i].size() ? folded.rank[static_cast<unsigned char>(names[i][k])] : 0u);
    }
    auto restLess = [&](std::string_view a, std::string_view b) {
        const size_t common = std::min(a.size(), b.size());
        for (size_t k = kHeadLength; k < common; ++k) {
            const unsigned char x = folded.rank[static_cast<unsigned char>(a[k])];
            const unsigned char y = folded.rank[static_cast<unsigned char>(b[k])];
            if (x != y)
                return x < y;
        }
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;  // the same but for case: the exact bytes decide
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        return restLess(names[a.position], names[b.position]);
    });
    std::vector<uint32_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].position;
    return order;
}

}  // namespace

std::vector<uint32_t> MirrorNameOrderOf(const std::vector<std::string_view>& names, const QCollator& collator)
{
    if (collator.locale().language() == QLocale::C)
        return FoldedOrder(names);
    std::vector<std::pair<QCollatorSortKey, uint32_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        keyed.emplace_back(collator.sortKey(DecodeCp1252(names[i])), uint32_t(i));
    std::sort(keyed.begin(), keyed.end(), [&names](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        if (order != 0)
            return order < 0;
        return names[a.second] < names[b.second];
    });
    std::vector<uint32_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

void SortMirrorNames(std::vector<std::string>& names)
{
    SortMirrorNames(names, UserCollator());
}

}  // namespace vdx
