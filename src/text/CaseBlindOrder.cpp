// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CaseBlindOrder.h"

#include "io/LargeArray.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

namespace vdx {

// Orders code-page texts by turning each into a byte string, its key, whose plain byte order is
// the wanted text order. Keys come from an ICU collator, or from a rank table in the C locale and
// when the collator cannot be opened. compare() works on two texts directly, while sorted() makes
// keys on up to two threads, sorts by their first bytes and then settles by whole keys the runs
// that those bytes leave open. The tables and the collator's settings are fixed after
// construction; compare() also writes to scratch strings in the object.
CaseBlindOrder::CaseBlindOrder(const QLocale& locale)
{
    for (size_t byte = 0; byte < 256; ++byte)
        m_upper[byte] = Cp1252ToUnicode(kUpperCp1252[byte]);
    if (locale.language() != QLocale::C) {
        // The settings QCollator gives ICU for Qt::CaseInsensitive, but for
        // normalization: no text of the code page needs it (none holds a
        // combining mark), so leaving it off changes no order.
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(locale.bcp47Name().replace(u'-', u'_').toLatin1().constData(), &status);
        if (U_FAILURE(status)) {
            m_collator = nullptr;
        } else {
            ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_OFF, &status);
            ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
            ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
            ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        }
    }
    if (m_collator)
        return;
    // Character codes: each byte as the rank of its upper-cased character
    // among all of them, from 1 on, so comparing ranks compares characters.
    std::array<char16_t, 256> distinct = m_upper;
    std::sort(distinct.begin(), distinct.end());
    auto last = std::unique(distinct.begin(), distinct.end());
    // The table has 196 distinct upper-cased characters, so ranks run from 1 to 196 and fit a
    // byte; 'a' and 'A' both get 66. Rank 0 stays free for the padding in sorted(), which puts a
    // shorter text before a longer one that begins with it.
    for (size_t byte = 0; byte < 256; ++byte)
        m_rank[byte] = static_cast<unsigned char>(
            1 + (std::lower_bound(distinct.begin(), last, m_upper[byte]) - distinct.begin()));
}

CaseBlindOrder::~CaseBlindOrder()
{
    if (m_collator)
        ucol_close(m_collator);
}

void CaseBlindOrder::toUpperUtf16(std::string_view text, std::u16string& out) const
{
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = m_upper[static_cast<unsigned char>(text[i])];
}

void CaseBlindOrder::appendKey(UCollator* collator, std::string_view text, std::u16string& upper,
                               std::string& key) const
{
    // The key goes after what the string already holds, because sorted() packs the whole keys of a
    // run into one string.
    const size_t start = key.size();
    if (!collator) {
        key.resize(start + text.size());
        for (size_t i = 0; i < text.size(); ++i)
            key[start + i] = char(m_rank[static_cast<unsigned char>(text[i])]);
        return;
    }
    toUpperUtf16(text, upper);
    // A first guess at the room, 72 bytes for 10 characters. ucol_getSortKey returns the length it
    // needs even when the buffer is too small, so a wrong guess costs one more round with the
    // exact size.
    key.resize(start + 4 * upper.size() + 32);
    for (;;) {
        const auto length = size_t(ucol_getSortKey(collator, upper.data(), int32_t(upper.size()),
                                                   reinterpret_cast<uint8_t*>(key.data() + start),
                                                   int32_t(key.size() - start)));
        if (start + length <= key.size()) {
            key.resize(start + length - 1);  // without the 0 that ends it
            return;
        }
        key.resize(start + length);
    }
}

int CaseBlindOrder::compare(std::string_view a, std::string_view b) const
{
    if (!m_collator) {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            const int byRank =
                int(m_rank[static_cast<unsigned char>(a[i])]) - int(m_rank[static_cast<unsigned char>(b[i])]);
            if (byRank != 0)
                return byRank;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // These scratch strings belong to the object, so two threads must not call compare() on the
    // same object at once. sorted() uses strings of its own.
    toUpperUtf16(a, m_text);
    toUpperUtf16(b, m_other);
    return int(ucol_strcoll(m_collator, m_text.data(), int32_t(m_text.size()), m_other.data(),
                            int32_t(m_other.size())));
}

std::vector<size_t> CaseBlindOrder::sorted(size_t count, const TextOf& textOf) const
{
    LargeArray<unsigned char> keys;
    // The zeros matter: a key shorter than kKeptBytes is padded with a byte no key contains, so it
    // sorts before any longer key it begins.
    keys.resizeZeroed(count * kKeptBytes);
    LargeArray<bool> cut;
    cut.resizeZeroed(count);
    // Making the keys is most of the work: the second half is made on a
    // thread of its own, with a collator of its own.
    auto makeKeys = [&](UCollator* collator, size_t from, size_t to) {
        std::string text;
        std::u16string upper;
        std::string key;
        for (size_t i = from; i < to; ++i) {
            textOf(i, text);
            key.clear();
            appendKey(collator, text, upper, key);
            std::memcpy(keys.data() + i * kKeptBytes, key.data(), std::min(key.size(), kKeptBytes));
            // A key of exactly 128 bytes is kept whole and does not count as cut. Each thread
            // writes only the elements of its own index range.
            cut[i] = key.size() > kKeptBytes;
        }
    };
    const size_t half = count / 2;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* second = m_collator ? ucol_clone(m_collator, &status) : nullptr;
    if (U_FAILURE(status))
        second = nullptr;
    std::thread helper;
    // A null second is expected in the C locale, where the rank table needs no collator. If
    // cloning failed, this thread makes both halves one after the other with m_collator.
    if (!m_collator || second)
        helper = std::thread(makeKeys, second, half, count);
    else
        makeKeys(m_collator, half, count);
    makeKeys(m_collator, 0, half);
    // Both halves must be finished before the helper's collator is closed and before the keys are
    // read below.
    if (helper.joinable())
        helper.join();
    if (second)
        ucol_close(second);

    // The first sixteen bytes of each key, as two numbers, settle most
    // comparisons without reaching into the block; the index breaks ties.
    struct Entry {
        uint64_t head[2];
        size_t index;
    };
    std::vector<Entry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* key = keys.data() + i * kKeptBytes;
        Entry& entry = entries[i];
        entry.index = i;
        // The earliest byte ends up highest, so comparing the numbers gives the same result as
        // memcmp: a key starting 42 10 (hex) gives a head starting 0x4210.
        for (size_t k = 0; k < 16; ++k)
            entry.head[k / 8] = (entry.head[k / 8] << 8) | key[k];
    }
    auto kept = [&keys](const Entry& entry) { return keys.data() + entry.index * kKeptBytes; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (x.head[0] != y.head[0])
            return x.head[0] < y.head[0];
        if (x.head[1] != y.head[1])
            return x.head[1] < y.head[1];
        const int byKey = std::memcmp(kept(x) + 16, kept(y) + 16, kKeptBytes - 16);
        return byKey != 0 ? byKey < 0 : x.index < y.index;
    });

    // Runs of keys alike in their kept bytes, one of them longer, are put
    // in order by their whole keys, each made once more.
    std::string text;
    std::u16string upper;
    std::string whole;
    std::vector<std::pair<size_t, size_t>> wholeEnds;  // index, end in whole
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        bool anyCut = cut[entries[begin].index];
        for (; end < count && std::memcmp(kept(entries[end]), kept(entries[begin]), kKeptBytes) == 0; ++end)
            anyCut = anyCut || cut[entries[end].index];
        // If no key in the run was cut, equal kept bytes mean equal whole keys, and the sort above
        // has already put those in index order.
        if (anyCut && end - begin > 1) {
            whole.clear();
            wholeEnds.clear();
            for (size_t i = begin; i < end; ++i) {
                // This is a second call for the same index; textOf must give the same text as
                // before, or the run no longer matches its kept bytes.
                textOf(entries[i].index, text);
                appendKey(m_collator, text, upper, whole);
                wholeEnds.emplace_back(entries[i].index, whole.size());
            }
            std::vector<size_t> run(end - begin);
            std::iota(run.begin(), run.end(), size_t(0));
            auto wholeKey = [&](size_t i) {
                // A key starts where the previous one ends: keys of 130 and 140 bytes have ends
                // 130 and 270, so key 1 is the 140 bytes from 130.
                const size_t from = i == 0 ? 0 : wholeEnds[i - 1].second;
                return std::string_view(whole).substr(from, wholeEnds[i].second - from);
            };
            // run holds positions within the run, not text indexes; ties fall back to the text
            // index, since std::sort does not keep equal elements in order.
            std::sort(run.begin(), run.end(), [&](size_t x, size_t y) {
                const int byKey = wholeKey(x).compare(wholeKey(y));
                return byKey != 0 ? byKey < 0 : wholeEnds[x].first < wholeEnds[y].first;
            });
            // Replacing the index alone is enough, as the heads are equal throughout the run.
            // wholeEnds has its own copy of the indexes, so overwriting entries loses none.
            for (size_t i = 0; i < run.size(); ++i)
                entries[begin + i].index = wholeEnds[run[i]].first;
        }
        begin = end;
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = entries[i].index;
    return order;
}

}  // namespace vdx
