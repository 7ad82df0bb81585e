// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ByteSize.h"

#include <QLocale>

#include <cctype>
#include <cmath>
#include <string>

namespace vdx {

// Turns typed sizes into byte counts and byte counts into locale texts, both in steps of 1024.
// Parsing splits the leading digits from a unit and gives nothing if other characters remain, as
// in "4 G". The widest texts come from the same formatter as ordinary ones.
std::optional<uint64_t> ParseByteSize(std::string_view text)
{
    size_t digits = 0;
    bool point = false;
    while (digits < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[digits])) || (text[digits] == '.' && !point))) {
        point = point || text[digits] == '.';
        ++digits;
    }
    const std::string number(text.substr(0, digits));
    // Longer numbers are beyond any size (and beyond what stold takes).
    if (number.empty() || number == "." || number.size() > 24)
        return std::nullopt;
    std::string_view unit = text.substr(digits);
    int power = 0;
    if (!unit.empty()) {
        static constexpr std::string_view kUnits = "KMGTP";
        // The index gives the power: "1.5G" finds G at 2, so the power is 3. B is not in the list,
        // so "12B" stays in bytes.
        const size_t at = kUnits.find(char(std::toupper(static_cast<unsigned char>(unit.front()))));
        if (at != std::string_view::npos) {
            power = int(at) + 1;
            unit.remove_prefix(1);
        }
        if (unit == "iB" || unit == "ib" || unit == "B" || unit == "b")
            unit = {};
        if (!unit.empty())
            return std::nullopt;
    }
    const long double value = std::stold(number) * std::pow(1024.0L, power);
    // Checked before llround, whose result is unspecified out of range: "8192P" is 2^63 and is
    // refused.
    if (value >= 9.2233720368547758e18L)
        return std::nullopt;
    return uint64_t(std::llround(value));
}

QString ByteSizeText(uint64_t bytes)
{
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

QStringList WidestByteSizeTexts()
{
    // Just below each unit: the most digits that unit shows.
    QStringList texts{ByteSizeText(1023)};
    // The first pass gives 1024 * 1023 + 10 * 94 = 1048492 bytes, about 1023.92 KB, so one decimal
    // shows 1023.9.
    for (uint64_t unit = uint64_t(1) << 10; unit <= uint64_t(1) << 50; unit <<= 10)
        texts.append(ByteSizeText(unit * 1023 + unit / 100 * 94));
    return texts;
}

}  // namespace vdx
