// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Makes the benchmark data, the same bytes on every machine for the same
// arguments:
//   vellumdex-bench-data catalogue OUT --mirrors M --entries N [--seed S]
//                        [--mapped PERCENT]
//   vellumdex-bench-data tree ROOT --files N [--seed S]
// Catalogues are in the exact format (CR LF, Windows-1252), each mirror a
// depth-first walk of an invented drive: folders 1 to 8 deep, names with
// blanks and accented letters, sizes from 0 to several GB, a folder's files
// after its subfolders, and about 28.5% of the paths ending in ".mp3" so a
// search for MP3 finds about 570,000 of 2,000,000 entries. Trees are real
// folders of N files with hidden files and folders, empty folders, empty
// files and sparse files over 2 GiB. With --mapped, that share of the files
// has Cyrillic or Japanese names, recorded with "?" as a scan records them,
// and OUT.info holds their original names.
#include "catalogue/MirrorRecords.h"
#include "io/FileCommit.h"
#include "io/LineWriter.h"
#include "scan/RecordedName.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"

#include <QString>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// splitmix64: tiny, and the same sequence everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= value < bound
    uint64_t below(uint64_t bound) { return next() % bound; }
    // true with probability perMille / 1000
    bool chance(unsigned perMille) { return below(1000) < perMille; }

private:
    uint64_t m_state;
};

// Words of folder and file names, UTF-8 here; none holds "mp3", so only
// the ".mp3" endings make search hits.
const char* const kWords[] = {
    "Musik",    "Bilder", "Résumé",   "Åland",      "Göteborg", "Straße",   "Œuvres",    "Señor",
    "Ångström", "Ærø",    "Björk",    "Škoda",      "Müller",   "Ça va",    "Noël",      "Zoë",
    "Mañana",   "Façade", "Café",     "holiday",    "Backup",   "projects", "Documents", "old stuff",
    "2019",     "2020",   "2021",     "Vacker dag", "live",     "demo",     "Mixtape",   "Sommar",
    "Vinter",   "Familj", "Jobb",     "Övrigt",     "Ätten",    "Žiga",     "Fotos",     "Rapport",
    "draft",    "final",  "Kopia av", "New Folder", "tmp",      "src",      "lib",       "data",
    "Dépôt",    "Übung",  "Cœur",     "Fjäll",      "Løype",    "année",    "Niño",      "ÆØÅ",
    "señal",    "Wörter", "track",    "disc",       "Episode",  "Säsong",   "scan",      "invoice",
    "Räkning",  "notes",  "readme",
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

const char* const kOtherExtensions[] = {
    ".jpg", ".JPG", ".txt", ".doc", ".pdf", ".avi", ".wav", ".flac", ".png", ".zip",
    ".htm", ".exe", ".dll", ".ini", ".xls", ".mov", ".ogg", ".iso",  ".cue", "",
};
constexpr size_t kOtherExtensionCount = sizeof kOtherExtensions / sizeof kOtherExtensions[0];

// Words the code page cannot hold, for the names of --mapped files.
const char* const kForeignWords[] = {
    "Привет", "Музыка", "Фото", "Документы", "Лето",     "Зима",   "Москва", "Песня",
    "音楽",   "写真",   "東京", "日本語",    "ファイル", "夏休み", "Ёлка",   "Отчёт",
};
constexpr size_t kForeignWordCount = sizeof kForeignWords / sizeof kForeignWords[0];

std::vector<std::string> EncodedWords()
{
    std::vector<std::string> words;
    for (const char* word : kWords)
        words.push_back(vdx::EncodeCp1252(QString::fromUtf8(word)));
    return words;
}

// A name of one to three words, sometimes numbered.
void AppendName(Random& random, const std::vector<std::string>& words, std::string& out)
{
    size_t count = random.chance(650) ? 1 : 2;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(random.chance(700) ? ' ' : '_');
        out.append(words[random.below(words.size())]);
    }
    if (random.chance(450)) {
        char digits[8];
        auto end = std::to_chars(digits, digits + sizeof digits, random.below(100)).ptr;
        out.append(" ");
        out.append(digits, end);
    }
}

// Names in one folder of a real drive differ, also in letter case: a name
// already taken there gets " (2)", " (3)", ... before its extension.
class FolderNames {
public:
    void add(std::string& name, size_t extensionLength)
    {
        const std::string base = name.substr(0, name.size() - extensionLength);
        const std::string extension = name.substr(base.size());
        for (int copy = 2; !m_taken.insert(vdx::Upper(name)).second; ++copy)
            name.assign(base).append(" (").append(std::to_string(copy)).append(")").append(extension);
    }

private:
    std::unordered_set<std::string> m_taken;
};

// Bytes: 2% empty, a few over 2 GiB, mp3 files of some MB, others spread
// from bytes to hundreds of MB.
uint64_t FileSize(Random& random, bool mp3)
{
    if (random.chance(20))
        return 0;
    if (random.chance(5))
        return (uint64_t(2) << 30) + random.below(uint64_t(6) << 30);
    if (mp3)
        return 2'000'000 + random.below(10'000'000);
    unsigned magnitude = unsigned(random.below(9));  // up to 10^9
    uint64_t scale = 1;
    for (unsigned i = 0; i < magnitude; ++i)
        scale *= 10;
    return scale + random.below(scale * 9);
}

// ---- catalogues -----------------------------------------------------------

class CatalogueMaker {
public:
    CatalogueMaker(vdx::LineWriter& out, uint64_t seed, unsigned mappedPerMille)
        : m_out(out), m_random(seed), m_words(EncodedWords()), m_mappedPerMille(mappedPerMille)
    {
    }

    // The original names of each mirror's mapped files.
    vdx::MirrorRecords& records() { return m_records; }

    void mirror(const std::string& name, uint64_t entries)
    {
        m_out.writeLine("<" + name + ">");
        m_names = &m_records[name].originalNames;
        // The drive root's own files come last, after every folder.
        uint64_t rootFiles = std::min<uint64_t>(entries, m_random.below(12));
        m_left = entries - rootFiles;
        std::string prefix = ":\\";
        FolderNames rootNames;
        while (m_left > 0)
            folder(prefix, 1, rootNames);
        files(prefix, rootFiles, rootNames);
    }

private:
    // A folder at depth (1 = a folder in the root): its subfolders first,
    // then its own files, until the mirror's budget is spent.
    void folder(std::string& prefix, int depth, FolderNames& siblings)
    {
        const size_t length = prefix.size();
        std::string name;
        AppendName(m_random, m_words, name);
        siblings.add(name, 0);
        prefix.append(name).push_back('\\');
        FolderNames children;
        if (depth < 8) {
            // Bushy near the root, thinning out below: most files lie 3 to
            // 5 folders deep, a few 8 deep.
            uint64_t roll = m_random.below(10);
            uint64_t subfolders = depth == 1 ? 2 + roll / 2
                : depth <= 3                 ? roll * 2 / 5
                                             : (roll < 6       ? 0
                                                    : roll < 9 ? 1
                                                               : 2);
            for (uint64_t i = 0; i < subfolders && m_left > 0; ++i)
                folder(prefix, depth + 1, children);
        }
        uint64_t own = m_random.chance(100) ? 0 : 1 + m_random.below(25);
        own = std::min(own, m_left);
        m_left -= own;
        files(prefix, own, children);
        prefix.resize(length);
    }

    void files(std::string& prefix, uint64_t count, FolderNames& siblings)
    {
        const size_t length = prefix.size();
        std::string name;
        for (uint64_t i = 0; i < count; ++i) {
            bool mp3 = m_random.chance(285);
            name.clear();
            const bool mapped = m_mappedPerMille > 0 && m_random.chance(m_mappedPerMille);
            std::string original;
            if (mapped) {
                // A serial number keeps the stored name apart from every other.
                original = kForeignWords[m_random.below(kForeignWordCount)];
                original += ' ' + std::to_string(m_serial++);
            } else {
                AppendName(m_random, m_words, name);
            }
            const char* extension = mp3 ? (m_random.chance(150) ? ".MP3" : ".mp3")
                                        : kOtherExtensions[m_random.below(kOtherExtensionCount)];
            if (mapped) {
                original.append(extension);
                vdx::AppendRecordedName(original, name);
            } else {
                name.append(extension);
            }
            siblings.add(name, std::strlen(extension));
            if (mapped) {
                QString folder = vdx::DecodeCp1252(std::string_view(prefix).substr(2));
                folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
                m_names->push_back({prefix + name, 0, folder.toStdString() + original});
            }
            prefix.append(name);
            prefix.push_back('/');
            char digits[24];
            auto end = std::to_chars(digits, digits + sizeof digits, FileSize(m_random, mp3)).ptr;
            prefix.append(digits, end);
            m_out.writeLine(prefix);
            prefix.resize(length);
        }
    }

    vdx::LineWriter& m_out;
    Random m_random;
    std::vector<std::string> m_words;
    uint64_t m_left = 0;
    unsigned m_mappedPerMille = 0;
    uint64_t m_serial = 0;
    vdx::MirrorRecords m_records;
    vdx::OriginalNames* m_names = nullptr;
};

int MakeCatalogue(const char* path, uint64_t mirrors, uint64_t entries, uint64_t seed, uint64_t mappedPercent)
{
    vdx::MirrorRecords records;
    vdx::MaybeError error = vdx::ReplaceFile(path, [&](vdx::LineWriter& out) -> vdx::MaybeError {
        out.writeLine("/vdx11/");
        CatalogueMaker maker(out, seed, unsigned(mappedPercent * 10));
        for (uint64_t m = 0; m < mirrors; ++m) {
            // Newest first, as scans insert them: "Disk 50" stands first.
            char name[32];
            std::snprintf(name, sizeof name, "Disk %02llu", static_cast<unsigned long long>(mirrors - m));
            uint64_t share = entries / mirrors + (m < entries % mirrors ? 1 : 0);
            maker.mirror(name, share);
        }
        out.writeLine("</end of file/>");
        records = std::move(maker.records());
        return std::nullopt;
    });
    if (!error && mappedPercent > 0) {
        const std::string companion = vdx::CompanionPath(path).string();
        error = vdx::ReplaceFile(companion, [&](vdx::LineWriter& out) -> vdx::MaybeError {
            out.write(vdx::MirrorRecordsToJson(records).toStdString());
            return std::nullopt;
        });
    }
    if (error) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return 1;
    }
    return 0;
}

// ---- directory trees ------------------------------------------------------

class TreeMaker {
public:
    TreeMaker(uint64_t seed) : m_random(seed) {}

    bool make(const std::string& root, uint64_t files)
    {
        if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(root);
        m_left = files;
        std::string path = root;
        uint64_t rootFiles = std::min<uint64_t>(files, 5);
        m_left -= rootFiles;
        while (m_left > 0 && m_ok)
            folder(path, 1);
        makeFiles(path, rootFiles);
        return m_ok;
    }

private:
    bool fail(const std::string& path)
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        m_ok = false;
        return false;
    }

    // File system names are UTF-8; some hidden, some with blanks and accents.
    void appendName(std::string& path, bool hidden)
    {
        if (hidden)
            path.push_back('.');
        path.append(kWords[m_random.below(kWordCount)]);
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, m_serial++).ptr;
        path.append(m_random.chance(500) ? " " : "-");
        path.append(digits, end);
    }

    void folder(std::string& path, int depth)
    {
        const size_t length = path.size();
        path.push_back('/');
        appendName(path, m_random.chance(30));
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            fail(path);
            return;
        }
        if (m_random.chance(50)) {  // an empty folder, sometimes a few deep
            if (depth < 6 && m_random.chance(300))
                folder(path, depth + 1);
            path.resize(length);
            return;
        }
        if (depth < 7) {
            uint64_t subfolders = m_random.below(depth <= 2 ? 6 : 3);
            for (uint64_t i = 0; i < subfolders && m_left > 0 && m_ok; ++i)
                folder(path, depth + 1);
        }
        uint64_t own = std::min<uint64_t>(m_left, 1 + m_random.below(30));
        m_left -= own;
        makeFiles(path, own);
        path.resize(length);
    }

    void makeFiles(std::string& path, uint64_t count)
    {
        const size_t length = path.size();
        for (uint64_t i = 0; i < count && m_ok; ++i) {
            path.push_back('/');
            appendName(path, m_random.chance(30));
            bool mp3 = m_random.chance(285);
            path.append(mp3 ? ".mp3" : kOtherExtensions[m_random.below(kOtherExtensionCount)]);
            // Sizes without data: sparse files cost no disk, and large ones
            // pass 2 GiB.
            uint64_t size = m_random.chance(30) ? 0 : FileSize(m_random, mp3);
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || (size > 0 && ::ftruncate(fd, off_t(size)) != 0)) {
                fail(path);
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            ::close(fd);
            path.resize(length);
        }
    }

    Random m_random;
    uint64_t m_left = 0;
    uint64_t m_serial = 0;
    bool m_ok = true;
};

int Usage()
{
    std::fprintf(stderr,
                 "Usage: vellumdex-bench-data catalogue OUT --mirrors M --entries N [--seed S]\n"
                 "                            [--mapped PERCENT]\n"
                 "       vellumdex-bench-data tree ROOT --files N [--seed S]\n");
    return 2;
}

bool ReadCount(const char* text, uint64_t& value)
{
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && stop == end;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const char* target = argv[2];
    uint64_t mirrors = 50, entries = 2'000'000, files = 200'000, seed = 9, mapped = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        uint64_t* value = option == "--mirrors" ? &mirrors
            : option == "--entries"             ? &entries
            : option == "--files"               ? &files
            : option == "--seed"                ? &seed
            : option == "--mapped"              ? &mapped
                                                : nullptr;
        if (!value || !ReadCount(argv[i + 1], *value))
            return Usage();
    }
    if (command == "catalogue" && mirrors > 0 && mapped <= 100)
        return MakeCatalogue(target, mirrors, entries, seed, mapped);
    if (command == "tree")
        return TreeMaker(seed).make(target, files) ? 0 : 1;
    return Usage();
}
