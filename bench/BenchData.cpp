// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Makes the benchmark data, the same bytes on every machine for the same
// arguments:
//   vellumdex-bench-data catalogue OUT --mirrors M --entries N [--seed S]
//                        [--mapped PERCENT] [--times]
//   vellumdex-bench-data tree ROOT --files N [--seed S]
// Catalogues are in the exact format (CR LF, Windows-1252), each mirror a
// depth-first walk of an invented drive: folders 1 to 8 deep, names with
// blanks and accented letters, sizes from 0 to several GB, a folder's files
// after its subfolders, and about 28.5% of the paths ending in ".mp3" so a
// search for MP3 finds about 570,000 of 2,000,000 entries. Trees are real
// folders of N files with hidden files and folders, empty folders, empty
// files and sparse files over 2 GiB. With --mapped, that share of the files
// has Cyrillic or Japanese names, recorded with "?" as a scan records them,
// and the store beside the catalogue (OUT.db) holds their original names.
// With --times the store holds each entry's modification time as well.
// Where there is a store, it holds a scan's record for each mirror too, and
// its facts are bound to the sections' digests as a scan binds them, so
// every reader uses them. The times come from a random sequence of their
// own: the catalogue's bytes are the same with and without them.
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "catalogue/SectionDigest.h"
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
#include <filesystem>
#include <optional>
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

// Modification times as a drive holds them, in nanoseconds since 1970. A
// folder's files were mostly written together, as a copy writes them
// (within seconds of each other, to the nanosecond, listed in no order of
// time); some keep the times of where they came from (spread over months,
// to the second, as FAT and archives keep them), some were written over
// years; and one file in twenty was changed on its own since.
class FileTimes {
public:
    explicit FileTimes(uint64_t seed) : m_random(seed ^ 0x71530F7E11A35EEDull) {}

    void enterFolder()
    {
        m_base = kFirst + int64_t(m_random.below(kSpan));
        const uint64_t roll = m_random.below(100);
        m_kind = roll < 55 ? Kind::Copied : roll < 85 ? Kind::Kept : Kind::Written;
    }

    int64_t next()
    {
        if (m_random.chance(50))
            return (kFirst + int64_t(m_random.below(kSpan))) * kSecond + int64_t(m_random.below(kSecond));
        switch (m_kind) {
        case Kind::Copied:
            return m_base * kSecond + int64_t(m_random.below(20 * kSecond));
        case Kind::Kept:
            return (m_base + int64_t(m_random.below(180 * 86400))) * kSecond;
        case Kind::Written:
            break;
        }
        const uint64_t years = std::min<uint64_t>(3 * 365 * 86400, uint64_t(kFirst) + kSpan - uint64_t(m_base));
        return m_base * kSecond + int64_t(m_random.below(years * kSecond + 1));
    }

private:
    enum class Kind { Copied, Kept, Written };
    static constexpr int64_t kSecond = 1'000'000'000;
    static constexpr int64_t kFirst = 1'041'379'200;  // 2003-01-01, in seconds
    static constexpr uint64_t kSpan = 754'617'600;  // up to 2026-12-01
    Random m_random;
    int64_t m_base = kFirst;
    Kind m_kind = Kind::Copied;
};

// ---- catalogues -----------------------------------------------------------

// One mirror's section as written, with what the store keeps of it.
struct MadeSection {
    std::string name;
    vdx::SectionDigest digest{};
    vdx::OriginalNames originalNames;
    std::vector<int64_t> times;  // empty without --times
    uint64_t entries = 0;
    uint64_t bytes = 0;
};

class CatalogueMaker {
public:
    CatalogueMaker(vdx::LineWriter& out, uint64_t seed, unsigned mappedPerMille, bool times)
        : m_out(out),
          m_random(seed),
          m_times(seed),
          m_words(EncodedWords()),
          m_mappedPerMille(mappedPerMille),
          m_withTimes(times)
    {
    }

    // Writes a mirror's section; the section is handed out until the next.
    MadeSection& mirror(const std::string& name, uint64_t entries)
    {
        m_section.name = name;
        m_section.originalNames.clear();
        m_section.times.clear();
        m_section.entries = entries;
        m_section.bytes = 0;
        m_digester.emplace();
        line("<" + name + ">");
        // The drive root's own files come last, after every folder.
        uint64_t rootFiles = std::min<uint64_t>(entries, m_random.below(12));
        m_left = entries - rootFiles;
        std::string prefix = ":\\";
        FolderNames rootNames;
        while (m_left > 0)
            folder(prefix, 1, rootNames);
        files(prefix, rootFiles, rootNames);
        m_section.digest = m_digester->digest();
        return m_section;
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

    // A line of the catalogue, and of the section's digest.
    void line(std::string_view text)
    {
        m_out.writeLine(text);
        m_digester->addLine(text);
    }

    void files(std::string& prefix, uint64_t count, FolderNames& siblings)
    {
        const size_t length = prefix.size();
        std::string name;
        if (m_withTimes)
            m_times.enterFolder();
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
                m_section.originalNames.push_back({prefix + name, 0, folder.toStdString() + original});
            }
            prefix.append(name);
            prefix.push_back('/');
            char digits[24];
            const uint64_t size = FileSize(m_random, mp3);
            auto end = std::to_chars(digits, digits + sizeof digits, size).ptr;
            prefix.append(digits, end);
            line(prefix);
            prefix.resize(length);
            m_section.bytes += size;
            if (m_withTimes)
                m_section.times.push_back(m_times.next());
        }
    }

    vdx::LineWriter& m_out;
    Random m_random;
    FileTimes m_times;
    std::vector<std::string> m_words;
    uint64_t m_left = 0;
    unsigned m_mappedPerMille = 0;
    bool m_withTimes = false;
    uint64_t m_serial = 0;
    MadeSection m_section;
    std::optional<vdx::SectionDigester> m_digester;
};

// What a scan of the mirror would have recorded of it.
vdx::MirrorRecord RecordOf(const MadeSection& section)
{
    vdx::MirrorRecord record;
    record.scanStarted = QStringLiteral("2026-12-01T09:00:00Z");
    record.scanEnded = QStringLiteral("2026-12-01T09:04:12Z");
    record.scannedFolder = QStringLiteral("/media/") + QString::fromStdString(section.name);
    record.filePattern = QStringLiteral("*.*");
    record.volumeMountPoint = record.scannedFolder;
    record.fileSystemType = QStringLiteral("ext4");
    record.filesRecorded = int64_t(section.entries);
    record.bytesRecorded = int64_t(section.bytes);
    record.foldersSkipped = 0;
    record.filesSkipped = 0;
    record.programVersion = QStringLiteral(VELLUMDEX_VERSION);
    return record;
}

void Remove(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

vdx::MaybeError WriteCatalogue(const std::filesystem::path& catalogue, uint64_t mirrors, uint64_t entries,
                               uint64_t seed, uint64_t mappedPercent, bool times)
{
    // What an earlier run left beside the catalogue belongs to other bytes.
    const std::filesystem::path storeFile = vdx::StorePath(catalogue);
    Remove(storeFile);
    Remove(storeFile.string() + "-journal");
    Remove(vdx::CompanionPath(catalogue));
    Remove(vdx::RetiredCompanionPath(catalogue));
    // Each section's facts go into the store as soon as the section is
    // written, all in one transaction, committed once the catalogue is whole.
    std::optional<vdx::StoreChange> store;
    if (mappedPercent > 0 || times) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        info.st_mode = S_IFREG | (0666 & ~mask);
        info.st_uid = ::geteuid();
        info.st_gid = ::getegid();
        vdx::Expected<std::optional<vdx::StoreChange>> begun = vdx::StoreChange::Begin(catalogue, info, true, {});
        if (!begun)
            return begun.error();
        store = std::move(**begun);
    }
    vdx::MaybeError error = vdx::ReplaceFile(catalogue, [&](vdx::LineWriter& out) -> vdx::MaybeError {
        out.writeLine("/vdx11/");
        CatalogueMaker maker(out, seed, unsigned(mappedPercent * 10), times);
        for (uint64_t m = 0; m < mirrors; ++m) {
            // Newest first, as scans insert them: "Disk 50" stands first.
            char name[32];
            std::snprintf(name, sizeof name, "Disk %02llu", static_cast<unsigned long long>(mirrors - m));
            uint64_t share = entries / mirrors + (m < entries % mirrors ? 1 : 0);
            MadeSection& section = maker.mirror(name, share);
            if (!store)
                continue;
            vdx::NewSectionFacts facts;
            facts.digest = section.digest;
            facts.name = section.name;
            facts.record = RecordOf(section);
            facts.record.originalNames = std::move(section.originalNames);
            facts.times = std::move(section.times);
            if (vdx::MaybeError failed = store->put(facts))
                return failed;
        }
        out.writeLine("</end of file/>");
        return std::nullopt;
    });
    if (error)
        return error;
    return store ? store->commit() : std::nullopt;
}

int MakeCatalogue(const char* path, uint64_t mirrors, uint64_t entries, uint64_t seed, uint64_t mappedPercent,
                  bool times)
{
    // The name the store is found by, known before the catalogue is there.
    std::error_code unknown;
    const std::filesystem::path catalogue = std::filesystem::weakly_canonical(path, unknown);
    vdx::MaybeError error = unknown ? vdx::MaybeError(vdx::FileError("find", path, unknown.value()))
                                    : WriteCatalogue(catalogue, mirrors, entries, seed, mappedPercent, times);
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
                 "                            [--mapped PERCENT] [--times]\n"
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
    bool times = false;
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--times") {
            times = true;
            --i;  // a switch, without a value
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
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
        return MakeCatalogue(target, mirrors, entries, seed, mapped, times);
    if (command == "tree")
        return TreeMaker(seed).make(target, files) ? 0 : 1;
    return Usage();
}
