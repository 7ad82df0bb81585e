// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/OriginalNames.h"

#include "scan/RecordedName.h"
#include "text/CodePage.h"

#include <QByteArrayView>

#include <xxhash.h>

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

// A stored path's hash, as the store's lists name it.
uint64_t StoredPathHash(std::string_view stored)
{
    return XXH3_64bits(stored.data(), stored.size());
}

// The store's lists name each stored path by "\\" and its hash in 16 hex
// digits, then "?" when the path holds one: a stored path as text never
// holds a backslash, and the original gives the path itself, so the list
// costs little more than the originals.
constexpr char kHashMark = '\\';
constexpr size_t kHashDigits = 16;

void AppendHashField(std::string_view stored, QByteArray& out)
{
    uint64_t hash = StoredPathHash(stored);
    char digits[kHashDigits];
    for (size_t i = kHashDigits; i-- > 0; hash >>= 4)
        digits[i] = "0123456789abcdef"[hash & 0xF];
    out.append(kHashMark).append(digits, qsizetype(kHashDigits));
    if (stored.find('?') != std::string_view::npos)
        out.append('?');
}

// The hash of a field AppendHashField wrote, and whether its path holds a "?".
std::optional<uint64_t> HashOfField(std::string_view field, bool& holdsQuestionMark)
{
    holdsQuestionMark = field.size() == 2 + kHashDigits && field.back() == '?';
    if (field.size() != 1 + kHashDigits + (holdsQuestionMark ? 1 : 0) || field[0] != kHashMark)
        return std::nullopt;
    uint64_t hash = 0;
    for (size_t i = 1; i <= kHashDigits; ++i) {
        const char digit = field[i];
        unsigned value = 0;
        if (digit >= '0' && digit <= '9')
            value = unsigned(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            value = unsigned(digit - 'a' + 10);
        else
            return std::nullopt;
        hash = hash << 4 | value;
    }
    return hash;
}

// The stored path of an older list's stored text, "folder/name".
std::string StoredPathOfText(std::string_view text)
{
    std::string stored = ":\\" + EncodeCp1252(QString::fromUtf8(text.data(), qsizetype(text.size())));
    std::replace(stored.begin() + 2, stored.end(), '/', '\\');
    return stored;
}

// With withStored set, each stored path is written as text (the JSON
// companion file's form); otherwise by its hash.
QByteArray NameListBytes(const OriginalNames& names, bool withStored)
{
    QByteArray text;
    std::string stored;
    bool first = true;
    for (const OriginalName& name : names) {
        if (!first)
            text.append(kNameSeparator);
        first = false;
        if (withStored) {
            SetStoredPathText(name.stored, stored);
            AppendEscaped(stored, text);
        } else {
            AppendHashField(name.stored, text);
        }
        text.append(kNameSeparator).append(QByteArray::number(name.occurrence)).append(kNameSeparator);
        AppendEscaped(name.original, text);
    }
    return text;
}

void SetStoredPathOf(std::string_view original, std::string& stored)
{
    stored.assign(":");
    for (size_t at = 0; at <= original.size();) {
        size_t end = original.find('/', at);
        if (end == std::string_view::npos)
            end = original.size();
        stored.push_back('\\');
        AppendRecordedName(original.substr(at, end - at), stored);
        at = end + 1;
    }
}

// The next field of text from at on, as written, or nothing at the text's end.
bool NextField(std::string_view text, size_t& at, std::string_view& field)
{
    if (at > text.size())
        return false;
    const void* separator = std::memchr(text.data() + at, kNameSeparator, text.size() - at);
    const size_t end = separator ? size_t(static_cast<const char*>(separator) - text.data()) : text.size();
    field = text.substr(at, end - at);
    at = end + 1;
    return true;
}

}  // namespace

QJsonValue OriginalNamesToJson(const OriginalNames& names)
{
    return QString::fromUtf8(NameListBytes(names, true));
}

NameListText NameListTextOf(const OriginalNames& names)
{
    auto bytes = std::make_shared<const QByteArray>(NameListBytes(names, false));
    const std::string_view text(bytes->constData(), size_t(bytes->size()));
    return {std::move(bytes), text};
}

std::string StoredPathOf(std::string_view original)
{
    std::string stored;
    SetStoredPathOf(original, stored);
    return stored;
}

OriginalNames OriginalNamesFromUtf8(std::string_view text, size_t& malformed)
{
    MirrorNames reader(NameListText{nullptr, text});
    OriginalNames names = reader.takeNames();
    malformed += reader.malformed();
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

MirrorNames::MirrorNames(NameListText list) : m_list(std::move(list))
{
}

MirrorNames::MirrorNames(const OriginalNames& names)
{
    if (!names.empty())
        m_list = NameListTextOf(names);
}

void MirrorNames::index() const
{
    m_indexed = true;
    m_entries.clear();
    m_notWhole = 0;
    m_damaged = 0;
    m_allHoldQuestionMark = true;
    if (m_list.read)
        m_read = m_list.read();
    const std::string_view text = this->text();
    std::string_view listed, number, original;
    for (size_t at = text.empty() ? 1 : 0; NextField(text, at, listed);) {
        uint32_t occurrence = 0;
        const bool whole = NextField(text, at, number) && NextField(text, at, original);
        const auto [stop, failed] = std::from_chars(number.data(), number.data() + number.size(), occurrence);
        std::optional<uint64_t> hash;
        bool holdsQuestionMark = false;
        if (whole && !listed.empty() && listed[0] == kHashMark) {
            hash = HashOfField(listed, holdsQuestionMark);
        } else if (whole && !listed.empty()) {
            // An older list's stored path, as text.
            const std::string stored = StoredPathOfText(
                listed.find('%') == std::string_view::npos ? std::string(listed) : Unescaped(listed));
            hash = StoredPathHash(stored);
            holdsQuestionMark = stored.find('?') != std::string::npos;
        }
        if (!whole || !hash || number.empty() || failed != std::errc() ||
            stop != number.data() + number.size() || original.empty()) {
            ++m_notWhole;
            continue;
        }
        m_allHoldQuestionMark = m_allHoldQuestionMark && holdsQuestionMark;
        Entry entry;
        entry.hash = *hash;
        entry.originalAt = uint32_t(original.data() - text.data());
        entry.occurrence = occurrence;
        m_entries.push_back(entry);
    }
    const auto count = uint32_t(m_entries.size());
    size_t slots = 16;
    while (slots < size_t(count) * 3 / 2)
        slots *= 2;
    m_slots.assign(slots, Slot());
    // Each path's entries are chained in the list's order, which is the
    // order of occurrence unless the list was edited; the slot names the
    // chain's head, which keeps the path's counts (while the chains are
    // made, its cursor is the chain's last entry).
    bool inOrder = true;
    for (uint32_t entry = 0; entry < count; ++entry) {
        const uint64_t hash = m_entries[entry].hash;
        for (size_t at = hash & (slots - 1);; at = (at + 1) & (slots - 1)) {
            Slot& slot = m_slots[at];
            if (slot.entry == 0) {
                slot.entry = entry + 1;
                m_entries[entry].cursor = entry;
                break;
            }
            Entry& head = m_entries[slot.entry - 1];
            if (head.hash == hash) {
                Entry& last = m_entries[head.cursor];
                inOrder = inOrder && last.occurrence <= m_entries[entry].occurrence;
                last.nextOfPath = entry;
                head.cursor = entry;
                break;
            }
        }
    }
    for (Slot& slot : m_slots)
        if (slot.entry != 0) {
            if (!inOrder)
                slot.entry = chainInOrder(slot.entry - 1) + 1;
            m_entries[slot.entry - 1].cursor = slot.entry - 1;
        }
}

uint32_t MirrorNames::chainInOrder(uint32_t head) const
{
    std::vector<uint32_t> chain;
    for (uint32_t entry = head; entry != kNone; entry = m_entries[entry].nextOfPath)
        chain.push_back(entry);
    std::stable_sort(chain.begin(), chain.end(), [this](uint32_t a, uint32_t b) {
        return m_entries[a].occurrence < m_entries[b].occurrence;
    });
    for (size_t i = 0; i < chain.size(); ++i)
        m_entries[chain[i]].nextOfPath = i + 1 < chain.size() ? chain[i + 1] : kNone;
    return chain.front();
}

uint32_t MirrorNames::headOfPath(uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.entry == 0)
            return kNone;
        if (m_entries[slot.entry - 1].hash == hash)
            return slot.entry - 1;
    }
}

void MirrorNames::setStoredPath(std::string_view original) const
{
    // Neighbours mostly share their folder: its stored form is made once.
    const size_t slash = original.rfind('/');
    const std::string_view folder = original.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
    if (folder != m_folderOriginal) {
        m_folderOriginal.assign(folder);
        if (folder.empty())
            m_folderStored.assign(":");
        else
            SetStoredPathOf(folder.substr(0, slash), m_folderStored);
    }
    m_storedPath.assign(m_folderStored).push_back('\\');
    AppendRecordedName(original.substr(folder.size()), m_storedPath);
}

bool MirrorNames::fits(uint32_t entry, std::string_view storedPath) const
{
    Entry& name = m_entries[entry];
    const std::string_view rest = text().substr(name.originalAt);
    const std::string_view raw = rest.substr(0, rest.find(kNameSeparator));
    if (raw.find('%') == std::string_view::npos)
        m_original.assign(raw);
    else
        m_original = Unescaped(raw);
    if (name.check != Check::Unchecked && !storedPath.empty())
        return name.check == Check::Fits;
    // An original that would not be recorded as its stored path belongs
    // to some other entry, or was edited: the stored name is safer.
    bool fit = false;
    if (!storedPath.empty()) {
        fit = IsRecordedAs(m_original, storedPath);
    } else if (QByteArrayView(m_original.data(), qsizetype(m_original.size())).isValidUtf8()) {
        setStoredPath(m_original);
        fit = StoredPathHash(m_storedPath) == name.hash;
    }
    if (name.check == Check::Unchecked)
        m_damaged += fit ? 0 : 1;
    name.check = fit ? Check::Fits : Check::Damaged;
    return fit;
}

const OriginalNames& MirrorNames::names() const
{
    if (m_names)
        return *m_names;
    if (!m_indexed)
        index();
    OriginalNames names;
    names.reserve(m_entries.size());
    for (uint32_t entry = 0; entry < m_entries.size(); ++entry)
        if (fits(entry))
            names.push_back({m_storedPath, m_entries[entry].occurrence, m_original});
    m_names = std::move(names);
    return *m_names;
}

OriginalNames MirrorNames::takeNames()
{
    names();
    OriginalNames names = std::move(*m_names);
    m_names.reset();
    return names;
}

void MirrorNames::restart()
{
    if (!m_indexed) {
        index();
        return;
    }
    for (const Slot& slot : m_slots)
        if (slot.entry != 0) {
            Entry& head = m_entries[slot.entry - 1];
            head.seen = 0;
            head.cursor = slot.entry - 1;
        }
}

const std::string* MirrorNames::next(std::string_view storedPath)
{
    if (m_list.empty())
        return nullptr;
    if (!m_indexed)
        index();
    if (m_entries.empty())
        return nullptr;
    if (m_allHoldQuestionMark && std::memchr(storedPath.data(), '?', storedPath.size()) == nullptr)
        return nullptr;
    const uint32_t head = headOfPath(StoredPathHash(storedPath));
    if (head == kNone)
        return nullptr;
    // The path's entries by occurrence: those below this one were passed
    // (or repeat an occurrence, which the first that fits answers).
    Entry& path = m_entries[head];
    const uint32_t occurrence = path.seen++;
    uint32_t& cursor = path.cursor;
    while (cursor != kNone && m_entries[cursor].occurrence < occurrence)
        cursor = m_entries[cursor].nextOfPath;
    while (cursor != kNone && m_entries[cursor].occurrence == occurrence) {
        const uint32_t entry = cursor;
        cursor = m_entries[cursor].nextOfPath;
        if (fits(entry, storedPath))
            return &m_original;
    }
    return nullptr;
}

size_t MirrorNames::unmet() const
{
    if (!m_indexed)
        index();
    size_t count = 0;
    for (const Slot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        const uint32_t seen = m_entries[slot.entry - 1].seen;
        for (uint32_t entry = slot.entry - 1; entry != kNone; entry = m_entries[entry].nextOfPath)
            count += m_entries[entry].occurrence >= seen && m_entries[entry].check != Check::Damaged ? 1 : 0;
    }
    return count;
}

void MirrorNames::handIndexTo(MirrorNames& next)
{
    if (&next == this || !m_indexed)
        return;
    if (!next.m_indexed) {
        m_indexed = false;
        m_entries.swap(next.m_entries);
        m_slots.swap(next.m_slots);
    }
    // A list read when used goes with its index, to be read again if needed.
    if (m_list.read) {
        m_indexed = false;
        m_read = NameListText();
    }
}

size_t OriginalNameIndex::mappedCount() const
{
    size_t count = 0;
    for (const auto& [name, mirror] : m_mirrors)
        count += mirror.readers[0].names().size();
    return count;
}

size_t OriginalNameIndex::malformed() const
{
    size_t count = m_malformed;
    for (const auto& [name, mirror] : m_mirrors)
        count += mirror.readers[0].malformed() + mirror.readers[1].malformed();
    return count;
}

void OriginalNameIndex::add(const std::string& mirrorName, const OriginalNames& names)
{
    if (!names.empty())
        add(mirrorName, NameListTextOf(names));
}

void OriginalNameIndex::add(const std::string& mirrorName, NameListText list)
{
    m_byPath.erase(mirrorName);
    if (list.empty())
        return;
    Mirror& mirror = m_mirrors[mirrorName];
    mirror.readers[1] = MirrorNames(list);
    mirror.readers[0] = MirrorNames(std::move(list));
}

MirrorNames* OriginalNameIndex::enter(const std::string& mirrorName, int part)
{
    if (m_mirrors.empty())
        return nullptr;
    const auto at = m_mirrors.find(mirrorName);
    if (at == m_mirrors.end())
        return nullptr;
    Mirror& mirror = at->second;
    int enteredBy = kFree;
    if (!mirror.enteredBy.compare_exchange_strong(enteredBy, part)) {
        // A later section of the name keeps its stored names; the second
        // part's section is later than any of the first part's.
        if (part != 0 || enteredBy == 0)
            return nullptr;
        m_secondPartMisread = true;
        mirror.enteredBy = 0;
    }
    MirrorNames& reader = mirror.readers[part];
    if (m_lastEntered[part])
        m_lastEntered[part]->handIndexTo(reader);
    m_lastEntered[part] = &reader;
    reader.restart();
    return &reader;
}

void OriginalNameIndex::restartReading()
{
    for (auto& [name, mirror] : m_mirrors)
        mirror.enteredBy = kFree;
    m_lastEntered[0] = m_lastEntered[1] = nullptr;
    m_secondPartMisread = false;
}

void OriginalNameIndex::forgetSecondPart()
{
    for (auto& [name, mirror] : m_mirrors) {
        if (mirror.enteredBy == 1)
            mirror.enteredBy = kFree;
        mirror.readers[1] = MirrorNames(mirror.readers[0].list());
    }
    m_lastEntered[1] = nullptr;
    m_secondPartMisread = false;
}

const OriginalNames* OriginalNameIndex::namesOf(const std::string& mirrorName) const
{
    const auto at = m_mirrors.find(mirrorName);
    return at == m_mirrors.end() ? nullptr : &at->second.readers[0].names();
}

const OriginalsByPath& OriginalNameIndex::byPath(const std::string& mirrorName) const
{
    auto [at, added] = m_byPath.try_emplace(mirrorName);
    if (added)
        if (const OriginalNames* names = namesOf(mirrorName))
            at->second = OriginalsByPath(*names);
    return at->second;
}

void AppendOriginalPath(std::string_view original, std::string& out)
{
    const size_t from = out.size();
    out.append(":\\").append(original);
    std::replace(out.begin() + ptrdiff_t(from), out.end(), '/', '\\');
}

QString OriginalDisplayPath(const std::string* original, std::string_view stored)
{
    if (!original)
        return DecodeCp1252(stored);
    std::string path;
    AppendOriginalPath(*original, path);
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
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
