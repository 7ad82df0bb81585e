// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/OriginalNames.h"

#include "scan/RecordedName.h"
#include "text/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <utility>

namespace vdx {

namespace {

// The stored form: one text, "stored|occurrence|original|stored|...", the
// stored path written as the original is, "folder/name" (no ":\\" and "/"
// for "\\"). One JSON string holds a mirror's names, parsed far faster than
// an array per entry, and "|" and "/" need no JSON escape, which would slow
// the parsing as much. A "|" or "%" within a path is written "%7C" or "%25".
constexpr char kNameSeparator = '|';

void AppendEscaped(std::string_view original, QByteArray& out)
{
    for (const char c : original) {
        if (c == kNameSeparator)
            out.append("%7C");
        else if (c == '%')
            out.append("%25");
        else
            out.append(c);
    }
}

std::string Unescaped(std::string_view original)
{
    std::string text;
    for (size_t at = 0; at < original.size(); ++at) {
        const std::string_view rest = original.substr(at);
        const bool escape = rest.substr(0, 3) == "%7C" || rest.substr(0, 3) == "%25";
        text.push_back(escape ? (rest[1] == '7' ? kNameSeparator : '%') : original[at]);
        at += escape ? 2 : 0;
    }
    return text;
}

// A stored path (":\\folder\\name") as the name list writes it: "folder/name"
// in UTF-8, into out.
void SetStoredPathText(std::string_view stored, std::string& out)
{
    out.clear();
    AppendCp1252AsUtf8(stored.substr(std::min<size_t>(2, stored.size())), out);
    std::replace(out.begin(), out.end(), '\\', '/');
}

}  // namespace

QJsonValue OriginalNamesToJson(const OriginalNames& names)
{
    QByteArray text;
    std::string stored;
    for (const OriginalName& name : names) {
        if (!text.isEmpty())
            text.append(kNameSeparator);
        SetStoredPathText(name.stored, stored);
        AppendEscaped(stored, text);
        text.append(kNameSeparator).append(QByteArray::number(name.occurrence)).append(kNameSeparator);
        AppendEscaped(name.original, text);
    }
    return QString::fromUtf8(text);
}

std::string StoredPathOf(std::string_view original)
{
    std::string stored = ":";
    for (size_t at = 0; at <= original.size();) {
        size_t end = original.find('/', at);
        if (end == std::string_view::npos)
            end = original.size();
        stored.push_back('\\');
        AppendRecordedName(original.substr(at, end - at), stored);
        at = end + 1;
    }
    return stored;
}

namespace {

// The next field of text from at on, unescaped into field, or nothing at
// the text's end.
bool NextField(std::string_view text, size_t& at, std::string& field)
{
    if (at > text.size())
        return false;
    size_t end = text.find(kNameSeparator, at);
    if (end == std::string_view::npos)
        end = text.size();
    const std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    if (raw.find('%') == std::string_view::npos)
        field.assign(raw);
    else
        field = Unescaped(raw);
    return true;
}

}  // namespace

OriginalNames OriginalNamesFromUtf8(std::string_view all, size_t& malformed)
{
    OriginalNames names;
    std::string folder;  // of the last original, with its "/"
    std::string storedFolder = ":";  // its stored path
    std::string given, number, original, shown;
    names.reserve(size_t(std::count(all.begin(), all.end(), kNameSeparator)) / 3 + 1);
    for (size_t at = all.empty() ? 1 : 0; NextField(all, at, given);) {
        uint32_t occurrence = 0;
        const bool whole = NextField(all, at, number) && NextField(all, at, original);
        const auto [stop, failed] = std::from_chars(number.data(), number.data() + number.size(), occurrence);
        if (!whole || number.empty() || failed != std::errc() || stop != number.data() + number.size() ||
            original.empty()) {
            ++malformed;
            continue;
        }
        // Names come in the section's order, so neighbours mostly share their
        // folder: its stored form is made once.
        const size_t slash = original.rfind('/');
        const std::string_view originalFolder =
            std::string_view(original).substr(0, slash == std::string::npos ? 0 : slash + 1);
        if (originalFolder != folder) {
            folder.assign(originalFolder);
            storedFolder =
                originalFolder.empty() ? std::string(":") : StoredPathOf(originalFolder.substr(0, slash));
        }
        std::string stored = storedFolder;
        stored.push_back('\\');
        AppendRecordedName(std::string_view(original).substr(originalFolder.size()), stored);
        // An original that would not be recorded as its stored path belongs
        // to some other entry, or was edited: the stored name is safer.
        SetStoredPathText(stored, shown);
        if (shown != given) {
            ++malformed;
            continue;
        }
        names.push_back({std::move(stored), occurrence, original});
    }
    return names;
}

OriginalNames OriginalNamesFromJson(const QJsonValue& value, size_t& malformed)
{
    if (value.isString()) {
        const QByteArray utf8 = value.toString().toUtf8();
        return OriginalNamesFromUtf8({utf8.constData(), size_t(utf8.size())}, malformed);
    }
    OriginalNames names;
    if (!value.isArray()) {
        ++malformed;
        return names;
    }
    const QJsonArray array = value.toArray();
    for (const auto& item : array) {
        const QJsonArray entry = item.toArray();
        const double occurrence = entry.at(1).toDouble(-1);
        if (entry.size() != 3 || !entry.at(0).isString() || !entry.at(2).isString() || occurrence < 0 ||
            occurrence > double(UINT32_MAX) || occurrence != double(uint32_t(occurrence))) {
            ++malformed;
            continue;
        }
        OriginalName name{EncodeCp1252(entry.at(0).toString()), uint32_t(occurrence),
                          entry.at(2).toString().toStdString()};
        // An original that would not be recorded as its stored path belongs
        // to some other entry, or was edited: the stored name is safer.
        if (name.original.empty() || StoredPathOf(name.original) != name.stored) {
            ++malformed;
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

MirrorNames::MirrorNames(OriginalNames names) : m_names(std::move(names))
{
}

void MirrorNames::index() const
{
    m_indexed = true;
    const size_t count = m_names.size();
    size_t slots = 16;
    while (slots < count * 2)
        slots *= 2;
    m_slots.assign(slots, 0);
    std::vector<uint32_t> groupOfName(count);
    std::vector<uint32_t> firstOfGroup;
    for (uint32_t name = 0; name < count; ++name) {
        const std::string& stored = m_names[name].stored;
        if (stored.find('?') == std::string::npos)
            m_allHoldQuestionMark = false;
        for (size_t at = std::hash<std::string_view>{}(stored) & (slots - 1);; at = (at + 1) & (slots - 1)) {
            if (m_slots[at] == 0) {
                groupOfName[name] = uint32_t(firstOfGroup.size());
                firstOfGroup.push_back(name);
                m_slots[at] = uint32_t(firstOfGroup.size());
                break;
            }
            if (m_names[firstOfGroup[m_slots[at] - 1]].stored == stored) {
                groupOfName[name] = m_slots[at] - 1;
                break;
            }
        }
    }
    const size_t groups = firstOfGroup.size();
    m_groupStart.assign(groups + 1, 0);
    for (const uint32_t group : groupOfName)
        ++m_groupStart[group + 1];
    for (size_t group = 0; group < groups; ++group)
        m_groupStart[group + 1] += m_groupStart[group];
    m_byGroup.resize(count);
    std::vector<uint32_t> filled(m_groupStart.begin(), m_groupStart.end() - 1);
    for (uint32_t name = 0; name < count; ++name)
        m_byGroup[filled[groupOfName[name]]++] = name;
    const auto byOccurrence = [this](uint32_t a, uint32_t b) {
        return m_names[a].occurrence < m_names[b].occurrence;
    };
    for (size_t group = 0; group < groups; ++group)
        if (m_groupStart[group + 1] - m_groupStart[group] > 1)
            std::stable_sort(m_byGroup.begin() + m_groupStart[group],
                             m_byGroup.begin() + m_groupStart[group + 1], byOccurrence);
    m_seen.assign(groups, 0);
    m_cursor.assign(m_groupStart.begin(), m_groupStart.end() - 1);
}

uint32_t MirrorNames::groupOf(std::string_view storedPath) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = std::hash<std::string_view>{}(storedPath)&mask;; at = (at + 1) & mask) {
        if (m_slots[at] == 0)
            return kNoGroup;
        const uint32_t group = m_slots[at] - 1;
        if (m_names[m_byGroup[m_groupStart[group]]].stored == storedPath)
            return group;
    }
}

void MirrorNames::restart()
{
    if (!m_indexed) {
        index();
        return;
    }
    std::fill(m_seen.begin(), m_seen.end(), 0);
    std::copy(m_groupStart.begin(), m_groupStart.end() - 1, m_cursor.begin());
}

const std::string* MirrorNames::next(std::string_view storedPath)
{
    if (m_names.empty())
        return nullptr;
    if (!m_indexed)
        index();
    if (m_allHoldQuestionMark && std::memchr(storedPath.data(), '?', storedPath.size()) == nullptr)
        return nullptr;
    const uint32_t group = groupOf(storedPath);
    if (group == kNoGroup)
        return nullptr;
    // The group's names by occurrence: those below this one were passed
    // (or repeat an occurrence, which the first of them answers).
    const uint32_t occurrence = m_seen[group]++;
    uint32_t& cursor = m_cursor[group];
    const uint32_t end = m_groupStart[group + 1];
    while (cursor < end && m_names[m_byGroup[cursor]].occurrence < occurrence)
        ++cursor;
    if (cursor < end && m_names[m_byGroup[cursor]].occurrence == occurrence)
        return &m_names[m_byGroup[cursor++]].original;
    return nullptr;
}

size_t MirrorNames::unmet() const
{
    if (!m_indexed)
        index();
    size_t count = 0;
    for (size_t group = 0; group + 1 < m_groupStart.size(); ++group)
        for (uint32_t at = m_groupStart[group]; at < m_groupStart[group + 1]; ++at)
            count += m_names[m_byGroup[at]].occurrence >= m_seen[group] ? 1 : 0;
    return count;
}

size_t OriginalNameIndex::mappedCount() const
{
    size_t count = 0;
    for (const auto& [name, mirror] : m_mirrors)
        count += mirror.reader.names().size();
    return count;
}

void OriginalNameIndex::add(const std::string& mirrorName, OriginalNames names)
{
    if (!names.empty())
        m_mirrors[mirrorName].reader = MirrorNames(std::move(names));
    m_byPath.erase(mirrorName);
}

MirrorNames* OriginalNameIndex::enter(const std::string& mirrorName)
{
    if (m_mirrors.empty())
        return nullptr;
    const auto at = m_mirrors.find(mirrorName);
    if (at == m_mirrors.end() || at->second.entered)
        return nullptr;
    at->second.entered = true;
    at->second.reader.restart();
    return &at->second.reader;
}

void OriginalNameIndex::restartReading()
{
    for (auto& [name, mirror] : m_mirrors)
        mirror.entered = false;
}

const OriginalNames* OriginalNameIndex::namesOf(const std::string& mirrorName) const
{
    const auto at = m_mirrors.find(mirrorName);
    return at == m_mirrors.end() ? nullptr : &at->second.reader.names();
}

const OriginalsByPath& OriginalNameIndex::byPath(const std::string& mirrorName) const
{
    auto [at, added] = m_byPath.try_emplace(mirrorName);
    if (added)
        if (const OriginalNames* names = namesOf(mirrorName))
            at->second = OriginalsByPath(*names);
    return at->second;
}

QString OriginalDisplayPath(const std::string* original, std::string_view stored)
{
    if (!original)
        return DecodeCp1252(stored);
    QString path = QString::fromUtf8(original->data(), qsizetype(original->size()));
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral(":\\") + path;
}

OriginalsByPath::OriginalsByPath(const OriginalNames& names)
{
    for (const OriginalName& name : names) {
        QString& shown = m_paths[name.stored];
        if (!shown.isEmpty())
            shown += QStringLiteral(" | ");
        shown += OriginalDisplayPath(&name.original, name.stored);
    }
}

QString OriginalsByPath::shown(std::string_view stored) const
{
    if (m_paths.empty())
        return DecodeCp1252(stored);
    const auto at = m_paths.find(std::string(stored));
    return at == m_paths.end() ? DecodeCp1252(stored) : at->second;
}

}  // namespace vdx
