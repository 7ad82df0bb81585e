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
// after the Unicode case folding, one UTF-16 unit at a time; its sort keys
// ignore the case setting. So the key is made here: the folded units, high
// byte first, compare as bytes in that order.
struct FoldedUnits {
    char16_t unit[256];
    FoldedUnits()
    {
        for (int byte = 0; byte < 256; ++byte)
            unit[byte] = QChar(Cp1252ToUnicode(static_cast<unsigned char>(byte))).toCaseFolded().unicode();
    }
};

std::vector<uint32_t> FoldedOrder(const std::vector<std::string_view>& names)
{
    static const FoldedUnits folded;
    // All keys in one block; the first eight key bytes beside the position
    // settle most comparisons without a trip to the block.
    struct Entry {
        uint64_t head;
        size_t keyStart;
        uint32_t position;
    };
    size_t total = 0;
    for (std::string_view name : names)
        total += 2 * name.size();
    std::vector<unsigned char> keys(total);
    std::vector<Entry> entries(names.size());
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        Entry& entry = entries[i];
        entry.keyStart = at;
        entry.position = uint32_t(i);
        entry.head = 0;
        for (size_t k = 0; k < names[i].size(); ++k) {
            const char16_t unit = folded.unit[static_cast<unsigned char>(names[i][k])];
            keys[at++] = static_cast<unsigned char>(unit >> 8);
            keys[at++] = static_cast<unsigned char>(unit & 0xFF);
        }
        for (size_t k = 0; k < 8; ++k)
            entry.head = (entry.head << 8) | (entry.keyStart + k < at ? keys[entry.keyStart + k] : 0u);
    }
    const unsigned char* block = keys.data();
    auto keyOf = [&](const Entry& entry) {
        return std::string_view(reinterpret_cast<const char*>(block) + entry.keyStart,
                                2 * names[entry.position].size());
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int byKey = keyOf(a).compare(keyOf(b));
        if (byKey != 0)
            return byKey < 0;
        return names[a.position] < names[b.position];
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
