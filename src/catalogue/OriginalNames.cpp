// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/OriginalNames.h"

#include "scan/RecordedName.h"
#include "text/CodePage.h"

#include <cstring>
#include <utility>

namespace vdx {

QJsonArray OriginalNamesToJson(const OriginalNames& names)
{
    QJsonArray array;
    for (const OriginalName& name : names)
        array.append(QJsonArray{DecodeCp1252(name.stored), double(name.occurrence),
                                QString::fromUtf8(name.original.data(), qsizetype(name.original.size()))});
    return array;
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

OriginalNames OriginalNamesFromJson(const QJsonValue& value, size_t& malformed)
{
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
    for (const OriginalName& name : m_names) {
        Slot& slot = m_paths[name.stored];
        if (slot.byOccurrence.size() <= name.occurrence)
            slot.byOccurrence.resize(size_t(name.occurrence) + 1, nullptr);
        slot.byOccurrence[name.occurrence] = &name.original;
        if (name.stored.find('?') == std::string::npos)
            m_allHoldQuestionMark = false;
    }
}

void MirrorNames::restart()
{
    for (auto& [path, slot] : m_paths)
        slot.seen = 0;
}

const std::string* MirrorNames::next(std::string_view storedPath)
{
    if (m_paths.empty())
        return nullptr;
    if (m_allHoldQuestionMark && std::memchr(storedPath.data(), '?', storedPath.size()) == nullptr)
        return nullptr;
    const auto at = m_paths.find(storedPath);
    if (at == m_paths.end())
        return nullptr;
    Slot& slot = at->second;
    const uint32_t occurrence = slot.seen++;
    return occurrence < slot.byOccurrence.size() ? slot.byOccurrence[occurrence] : nullptr;
}

size_t MirrorNames::unmet() const
{
    size_t count = 0;
    for (const auto& [path, slot] : m_paths)
        for (size_t i = slot.seen; i < slot.byOccurrence.size(); ++i)
            count += slot.byOccurrence[i] != nullptr ? 1 : 0;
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
