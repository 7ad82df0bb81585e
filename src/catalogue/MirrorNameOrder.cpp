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

void SortMirrorNames(std::vector<std::string>& names)
{
    SortMirrorNames(names, UserCollator());
}

}  // namespace vdx
