// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"

#include "browse/MirrorTree.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorNameLookup.h"
#include "catalogue/MirrorNameOrder.h"
#include "catalogue/MirrorRecords.h"
#include "catalogue/MirrorRemoval.h"
#include "catalogue/MountedMirrors.h"
#include "catalogue/SectionTimes.h"
#include "cli/CliOutput.h"
#include "cli/CliTexts.h"
#include "common/AppFolder.h"
#include "common/Version.h"
#include "convert/LegacyConverter.h"
#include "io/FileCommit.h"
#include "io/Interrupts.h"
#include "io/LargeArray.h"
#include "io/WorkFiles.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "lang/TextTable.h"
#include "reports/CatalogueInfo.h"
#include "reports/FolderTotals.h"
#include "reports/HtmlListExport.h"
#include "scan/CheckMirrorName.h"
#include "scan/MirrorInsertion.h"
#include "scan/MirrorUpdate.h"
#include "search/Duplicates.h"
#include "search/MirrorComparison.h"
#include "search/MirrorScope.h"
#include "search/SearchCatalogue.h"
#include "text/ByteSize.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"
#include "text/NumberText.h"
#include "text/TimeText.h"
#include "text/WildcardPattern.h"

#include <QFile>
#include <QLocale>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <utility>

namespace vdx {

namespace {

// Runs one command line of the tool and gives its exit status. RunCli takes "--lang" out of the
// arguments, answers help and version requests, finds the command's entry in kSubcommands, sorts
// the remaining arguments into an Invocation checked against that entry, and calls the entry's run
// function. Run functions write results to out and problems to err, both reached through the
// Invocation, and return one of these codes. Catalogue text stays in Windows-1252 inside: typed
// names enter through ToCatalogueText and leave through ForTerminal or Shown. ExitCodeAfterSignals
// then turns the code of an interrupted run into 128 plus the signal.
enum ExitCode { kDone = 0, kRefused = 1, kUsageError = 2, kPartialScan = 3 };

constexpr char kPrefix[] = "vellumdex-cli: ";

// Texts the windowed program takes from its language file, by number, with
// English stand-ins until the tool loads one.
TextTable FallbackTexts()
{
    // setText files a text under its number, so the order here does not matter. A "%1" is filled
    // in by TextWithArgument when the message is shown. The kTextInfo texts also serve RunStats,
    // which reaches them by counting up from kTextInfoCatalogue.
    static const std::pair<TextId, std::string_view> kEnglish[] = {
        {kTextInfoCatalogue, "Catalogue: "},
        {kTextInfoReading, "Reading the catalogue..."},
        {kTextInfoStartFound, "One dot per mirror:"},
        {kTextInfoEndFound, " end of the catalogue"},
        {kTextInfoSummary, "Summary"},
        {kTextInfoMirrors, "Mirrors: "},
        {kTextInfoFiles, "Files: "},
        {kTextInfoTotalSize, "Total size (GB): "},
        {kTextRecordsNotChanged, "The catalogue was changed, but its mirror records could not be updated."},
        {kTextRecordsUnreadable, "The catalogue's mirror records cannot be read and are left out."},
        {kTextOriginalNamesKept,
         "%1 names hold characters the catalogue cannot store; their original names are kept beside it."},
        {kTextOriginalNamesDamaged,
         "%1 original names kept beside the catalogue are damaged or do not fit it; "
         "those entries show their stored names."},
    };
    // The views above point at literals; the table gets a string made from each of them.
    TextTable texts;
    for (const auto& [index, text] : kEnglish)
        texts.setText(index, std::string(text));
    return texts;
}

// One run of a subcommand: its operands, flags and option values, already
// checked against its entry in the table.
struct Invocation {
    // RunCli has checked the count before a run function starts, so operands up to the entry's
    // operandCount may be indexed without a test. Optional ones, such as ROOT of "update" or PATH
    // of "du", need a look at the size first.
    std::vector<std::string> operands;
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> options;  // in the order given
    // The four references belong to RunCli or its caller, so an Invocation must not outlive the
    // call that made it. RunCli fills the members by position; a new member placed before
    // errIsTerminal shifts the values there.
    std::ostream& out;
    std::ostream& err;
    const TextTable& texts;
    const DriveList& drives;
    bool outIsTerminal = false;  // a person reads out, not a program
    bool errIsTerminal = false;  // progress may be shown on err
    // Set by RunCli once "--format" has been parsed. It stays Text for commands whose entry has no
    // such option.
    OutputFormat format = OutputFormat::Text;

    // An operand that enters catalogue content (a mirror name, a pattern):
    // typed in UTF-8, stored in Windows-1252. Paths stay as given.
    std::string catalogueText(size_t index) const { return ToCatalogueText(operands[index]); }
    static std::string ToCatalogueText(const std::string& typed)
    {
        // The typed bytes are read as UTF-8 first. Characters that Windows-1252 lacks cannot
        // survive the encoding, which is why callers that care about the full name also keep or
        // check the typed form.
        return EncodeCp1252(QString::fromStdString(typed));
    }
    bool has(std::string_view flag) const
    {
        // Compares the exact spelling, so two spellings of one flag are two flags: WalkReport asks
        // for both "-q" and "--quiet".
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> values(std::string_view option) const
    {
        // An option that was not given yields an empty list; one given with an empty value yields
        // a list holding an empty string.
        std::vector<std::string> found;
        for (const auto& [name, value] : options)
            if (name == option)
                found.push_back(value);
        return found;
    }
    // The last value of an option, if given.
    std::optional<std::string> value(std::string_view option) const
    {
        // With "--format tsv --format json" the result is "json". An option given as "--note="
        // returns an empty string and not nullopt, and RunNote needs that difference to tell
        // clearing a note from leaving it alone.
        std::vector<std::string> found = values(option);
        if (found.empty())
            return std::nullopt;
        return found.back();
    }
    int refuse(const std::string& message) const
    {
        // Returns the code so that a run function can end with "return call.refuse(...)". Helpers
        // that return an optional drop the code and return nullopt instead; their callers then
        // return kRefused without a second message.
        say(message);
        return kRefused;
    }
    // A problem that does not stop the command, with its detail.
    void warn(TextId index, const std::string& detail) const
    {
        // Texts of the table are Windows-1252 and have to be decoded; the detail is already UTF-8
        // and is put behind as it is.
        warning(DecodeCp1252(texts.text(index)).toStdString() + ' ' + detail);
    }
    void warning(const std::string& text) const { say("warning: " + text); }
    // A line on stderr in the tool's voice.
    void say(const std::string& text) const { err << kPrefix << text << '\n'; }
};

// Declared ahead because run functions above the usage code return it.
int UsageError(std::ostream& err, const std::string& message);

// Catalogue text is Windows-1252; the terminal gets UTF-8.
std::string ForTerminal(std::string_view catalogueText)
{
    // Control characters are kept. Use this for tsv and json, where the table output escapes them,
    // and Shown for text layouts.
    std::string text;
    AppendCp1252AsUtf8(catalogueText, text);
    return text;
}

// Catalogue text in a text layout: a control character in a name must not
// break a row, move the cursor or command the terminal. Programs that need
// the exact bytes ask for --format tsv or json, which escape them.
std::string Shown(std::string_view catalogueText)
{
    return WithoutControls(ForTerminal(catalogueText));
}

// A modification time for a program: ISO 8601 in UTC, the form of the
// record's scan times; empty, and null in JSON, where none is known.
constexpr OutputColumn kModifiedColumn{"modified", false, true};
void SetTimeText(int64_t time, std::string& text)
{
    // The buffer is cleared even for an unknown time; otherwise a row without a time would repeat
    // that of the row before. Writing into the caller's string lets loops over nodes and hits keep
    // one buffer.
    text.clear();
    if (time != kNoTime)
        AppendIsoUtc(time, text);
}
std::string TimeText(int64_t time)
{
    std::string text;
    SetTimeText(time, text);
    return text;
}

// Lines for the terminal gathered into large writes: a list of a million
// hits costs a few hundred writes, not a million.
class LineOutput {
public:
    // endLine flushes once 262144 bytes are reached, so a line begins with fewer than that in the
    // buffer. The 4096 bytes on top let a line of up to that length end without the buffer
    // growing.
    explicit LineOutput(std::ostream& out) : m_out(out) { m_buffer.reserve(kFlushAt + 4096); }
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;
    // What is still in the buffer goes out here at the latest. Text written straight to the same
    // stream while a LineOutput lives can overtake its lines, so RunUpdate and RunDiff close it in
    // a block of its own before they print their summary.
    ~LineOutput() { flush(); }

    // Appends catalogue text, turned into UTF-8, as Shown does.
    LineOutput& text(std::string_view catalogueText)
    {
        AppendCp1252AsUtf8WithoutControls(catalogueText, m_buffer);
        return *this;
    }
    // Appends text that already is UTF-8.
    LineOutput& utf8(std::string_view text)
    {
        // Nothing is filtered here, unlike in text: names and paths must have lost their control
        // characters before they are passed in, while a wanted tab, as in RunDu, goes through.
        m_buffer.append(text);
        return *this;
    }
    void endLine()
    {
        // The size is tested at line ends alone, so a flush from here hands whole lines to the
        // stream.
        m_buffer.push_back('\n');
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        // Passes the bytes to the stream without flushing the stream itself. When the stream sits
        // on a HeldOutput, this write is where the second part of a search may have to wait.
        m_out.write(m_buffer.data(), std::streamsize(m_buffer.size()));
        m_buffer.clear();
    }

private:
    static constexpr size_t kFlushAt = size_t(256) << 10;  // fresh memory is costly to touch
    std::ostream& m_out;
    std::string m_buffer;
};

// The output of the second part of a search read in two parts: kept until
// the first part's output is out, then written through. While kept it
// holds at most a few megabytes; its writer waits beyond that.
class HeldOutput final : public std::streambuf {
public:
    // No put area is set, so what the stream writes comes straight to xsputn or overflow and
    // nothing is left behind in a buffer of this class.
    explicit HeldOutput(std::ostream& target) : m_target(target) {}

    // From now on what was and is written goes to the target, or, with
    // pass false, is dropped. A prefix goes before the first of it, if
    // anything is written at all.
    void release(bool pass, std::string_view prefix = {})
    {
        // The lock is kept while the held text is written. A writer on the other thread therefore
        // cannot slip its next piece in before the older text is out.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_pass = pass;
        // A view, not a copy: the bytes behind the prefix must stay in place until the first text
        // has been passed on, which may be long after this call.
        m_prefix = prefix;
        if (pass)
            passOn(m_held.data(), std::streamsize(m_held.size()));
        // Swapping with an empty array gives the memory back, which clearing alone need not do.
        // From here on nothing is added to it.
        LargeArray<char>().swap(m_held);
        // Wakes a writer stopped at the limit. Its piece was not stored yet, so it goes to the
        // target, or is dropped, after everything that was held.
        m_releasedSignal.notify_all();
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        // Guards the held text and the release flags against the thread that calls release.
        std::unique_lock<std::mutex> lock(m_mutex);
        // The limit is tested before the append, so the text held can pass 8 MiB by one write. A
        // writer that waits here is freed by release alone; the call must therefore come from
        // another thread than the writer's.
        m_releasedSignal.wait(lock, [this] { return m_released || m_held.size() < kHeldLimit; });
        if (!m_released)
            m_held.append(text, size_t(count));
        else if (m_pass)
            passOn(text, count);
        // The full count is reported for dropped text too. A smaller count would put the stream
        // into a failed state.
        return count;
    }
    int_type overflow(int_type ch) override
    {
        // Single characters take the same path as longer text, with its waiting and its lock. An
        // end-of-file value carries no character and just reports success.
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const char byte = traits_type::to_char_type(ch);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(ch);
    }

private:
    // Call with m_mutex held: it uses the prefix and writes to the target, and both must stay in
    // step with the held text.
    void passOn(const char* text, std::streamsize count)
    {
        // Returns before the prefix is used, so a second part without output leaves no separator
        // behind, and an empty first piece saves the prefix for the next one.
        if (count == 0)
            return;
        m_target.write(m_prefix.data(), std::streamsize(m_prefix.size()));
        // Emptied after its first use; later pieces then write a prefix of no bytes.
        m_prefix = {};
        m_target.write(text, count);
    }

    static constexpr size_t kHeldLimit = size_t(8) << 20;
    std::ostream& m_target;
    std::string_view m_prefix;
    std::mutex m_mutex;
    std::condition_variable m_releasedSignal;
    LargeArray<char> m_held;  // grown in place: no copies, no pages touched twice
    bool m_released = false;
    bool m_pass = false;
};

// A change of this file that was cut off while it rewrote the file in place
// may have left the only whole copy of its old content: say where before
// the file is changed again.
void WarnAboutLeftovers(const Invocation& call, const std::filesystem::path& target)
{
    // Without the private folder there is no place to look in. The command goes on, as this is a
    // warning and no condition for the change.
    const Expected<std::filesystem::path> folder = PrivateWorkFolder();
    if (!folder)
        return;
    std::error_code ignored;
    // Brings two spellings of one file, such as "music.bup" and "./music.bup", to the same path.
    // The weak form also takes a target that does not exist yet, as with "new" or "export".
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(target, ignored);
    for (const LeftoverBackup& leftover : FindLeftoverBackups(*folder)) {
        // The empty original is tested first: a path that could not be resolved comes back empty
        // as well, and the two would count as equal.
        if (leftover.original.empty() ||
            std::filesystem::weakly_canonical(leftover.original, ignored) != wanted)
            continue;
        call.warning("an earlier change of \"" + target.string() +
                     "\" was cut off; its old content is kept in \"" + leftover.copy.string() +
                     "\". Check the file, and copy that one over it if it is damaged.");
    }
}

int RunNew(const Invocation& call)
{
    // Checked before the extension is added, since an empty name would otherwise turn into a file
    // called ".bup".
    if (call.operands[0].empty())
        return call.refuse("The catalogue name is empty");
    const std::string path = WithCatalogueExtension(call.operands[0]);
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link that points nowhere also counts as
    // existing and needs "--force".
    if (!call.has("--force") && std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return call.refuse("\"" + path + "\" already exists; use --force to replace it");
    WarnAboutLeftovers(call, path);
    // An error means the command failed and is refused; a notice comes with a catalogue that was
    // created and is shown as a warning, leaving the exit status at 0.
    MaybeError notice;
    if (MaybeError error = CreateEmptyCatalogue(path, &notice))
        return call.refuse(error->message);
    if (notice)
        call.warning(notice->message);
    // Prints the name as completed, so "new music" answers with "music.bup" and a script can go on
    // with that.
    call.out << path << '\n';
    return kDone;
}

// Every read of a catalogue starts as Open does: a file that is no
// catalogue is refused before anything else reads it. Commands that need
// fewer names than all stop reading early (see ReadMirrorNames).
std::optional<std::vector<std::string>> OpenCatalogue(const Invocation& call, const std::string& path,
                                                      size_t maxNames = SIZE_MAX)
{
    // maxNames bounds the names wanted: 0 asks just whether the file is a catalogue, as RunStats,
    // RunRemove and RunDiff do, and 1 also tells whether there is a mirror at all.
    OpenedCatalogue opened = ReadMirrorNames(path, maxNames);
    if (opened.outcome != OpenedCatalogue::Outcome::Opened) {
        // The reason has been printed when nullopt is returned, so callers end without a message
        // of their own.
        call.refuse(opened.error.message);
        return std::nullopt;
    }
    return std::move(opened.mirrorNames);
}

// Every command that names a mirror the catalogue lacks says so alike.
int RefuseUnknownMirror(const Invocation& call, const std::string& typed)
{
    // Takes the name as typed, in UTF-8, and expects the catalogue to be operand 0, as in the
    // commands that come here.
    return call.refuse("The catalogue \"" + call.operands[0] + "\" has no mirror named \"" +
                       WithoutControls(typed) + "\"");
}

// The mirror operand (index 1) as the catalogue holds it; refused when no
// mirror has exactly that name.
std::optional<std::string> ListedMirror(const Invocation& call, const std::vector<std::string>& names)
{
    // The comparison is byte for byte in Windows-1252, so a name in another case is not found.
    std::string name = call.catalogueText(1);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        RefuseUnknownMirror(call, call.operands[1]);
        return std::nullopt;
    }
    // A match of the encoded bytes is not enough, because encoding can make two different typed
    // names equal. The typed form is checked as well before a command acts on the mirror.
    if (MaybeError lookAlike = CheckTypedMirrorName(call.operands[0], call.operands[1])) {
        call.refuse(lookAlike->message);
        return std::nullopt;
    }
    return name;
}

// Opens the catalogue and takes the mirror operand as ListedMirror does.
// With digested, and a store beside the catalogue, its sections are
// digested too, by the reading that lists them: the sections before the
// end line are the mirror list.
std::optional<std::string> OpenAtMirror(const Invocation& call,
                                        std::optional<std::vector<SectionOnDisk>>* digested = nullptr)
{
    struct stat store {};
    // lstat does not follow links, so a store that is a link with no target still takes the
    // digesting path. A caller that passes no pointer, or a catalogue without a store, costs one
    // reading of the names and leaves digested unset.
    if (!digested || ::lstat(StorePath(call.operands[0]).c_str(), &store) != 0) {
        std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
        if (!names)
            return std::nullopt;
        return ListedMirror(call, *names);
    }
    // A file that is no catalogue is refused before anything else reads it.
    if (!OpenCatalogue(call, call.operands[0], 1))
        return std::nullopt;
    // One pass over the file serves both purposes here: it gives the digests for the store's facts
    // and the names for the mirror list.
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(call.operands[0]);
    if (!sections) {
        call.refuse(sections.error().message);
        return std::nullopt;
    }
    // Names are gathered before the sections are moved out to the caller; after the move there
    // would be nothing to read. Sections behind the end line are passed on with the rest but
    // cannot be named by a command.
    std::vector<std::string> names;
    for (const SectionOnDisk& section : *sections)
        if (section.listed)
            names.push_back(section.name);
    *digested = std::move(*sections);
    return ListedMirror(call, names);
}

int RunMirrors(const Invocation& call)
{
    std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
    if (!names)
        return kRefused;
    // The names arrive in catalogue order; sorting works in place on the list that belongs to this
    // call.
    SortMirrorNames(*names);
    LineOutput out(call.out);
    for (const std::string& name : *names)
        out.text(name).endLine();
    return kDone;
}

int RunMounted(const Invocation& call)
{
    std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
    if (!names)
        return kRefused;
    // As in the main window: a companion file that cannot be read marks
    // nothing, and the catalogue is used as ever.
    const LoadedRecords loaded = LoadMirrorRecords(call.operands[0], NamesRead::None);
    if (loaded.problem)
        call.warning(loaded.problem->message);
    SortMirrorNames(*names);
    // Mount points and folders come from the system and may hold tabs or line breaks, which would
    // break the three columns; they lose their control characters as the name does.
    for (const MountedMirror& mirror : MountedMirrors(*names, loaded.records, call.drives.drives()))
        call.out << Shown(mirror.name) << '\t' << WithoutControls(mirror.mountPoint.toStdString()) << '\t'
                 << WithoutControls(mirror.rootNow.toStdString()) << '\n';
    return kDone;
}

// With digested, the sections as the command's own reading digested them.
MirrorRecords LoadRecords(const Invocation& call, NamesRead names = NamesRead::Every,
                          const std::vector<SectionOnDisk>* digested = nullptr);

// The original names of the catalogue's mirrors, each list taken apart
// when it is used; damaged ones show their stored names.
OriginalNameIndex LoadOriginalNames(const Invocation& call)
{
    // Goes through LoadRecords, so an unreadable store or records that no longer match are warned
    // about here too, before results are printed.
    return OriginalNamesOf(LoadRecords(call, NamesRead::NamesOnly));
}

// Names are checked where they are used: the damaged ones are told after.
void WarnAboutDamagedNames(const Invocation& call, const OriginalNameIndex& originals)
{
    // The count grows as lists are taken apart, so call this after the search, export or
    // comparison has used the names, and before the index is moved into a ShownPaths.
    if (const size_t damaged = originals.malformed(); damaged > 0)
        call.warning(
            TextWithArgument(call.texts, kTextOriginalNamesDamaged, QString::number(damaged)).toStdString());
}

// An entry's original path in UTF-8, as a person sees it (see ForPerson),
// into out; scratch is kept from call to call.
void SetOriginalForPerson(const std::string& original, std::string& scratch, std::string& out)
{
    // Both steps append, so both buffers start empty. scratch and out must be two different
    // strings, as the second step reads one while it fills the other.
    scratch.clear();
    AppendOriginalPath(original, scratch);
    out.clear();
    AppendWithoutControls(scratch, out);
}

// Entry paths in UTF-8 as the file system named them, for commands that
// list entries apart from their order in a section; with --stored, or for
// an entry that kept its name, the catalogue's own form. Each mirror's
// originals are gathered when first asked for.
class ShownPaths {
public:
    // The originals are read already; --stored leaves them unshown.
    ShownPaths(const Invocation& call, OriginalNameIndex&& originals)
    {
        // With "--stored" the member stays empty, and of() then falls back to the catalogue's form
        // for the paths asked. The caller must not use its own index after this call in either
        // case.
        if (!call.has("--stored"))
            m_originals = std::move(originals);
    }

    std::string of(const std::string& mirrorName, std::string_view path) const
    {
        // Expects the mirror name in Windows-1252, as the catalogue holds it. The result may still
        // hold control characters: text layouts strip them, tables escape them.
        const OriginalsByPath& known = m_originals.byPath(mirrorName);
        return known.has(path) ? known.shown(path).toStdString() : ForTerminal(path);
    }

private:
    OriginalNameIndex m_originals;
};

int RunTree(const Invocation& call)
{
    // Stays empty when there is no store beside the catalogue; LoadRecords then gets a null
    // pointer in place of digests.
    std::optional<std::vector<SectionOnDisk>> digested;
    const std::optional<std::string> name = OpenAtMirror(call, &digested);
    if (!name)
        return kRefused;
    const MirrorRecords records = LoadRecords(call, NamesRead::AsText, digested ? &*digested : nullptr);
    const auto record = records.find(*name);
    // Points into records, which therefore has to live until the last use below.
    const MirrorRecord* recorded = record == records.end() ? nullptr : &record->second;
    // A record carries its original names as text or as a list, depending on how it was read. The
    // text is preferred when there is one; without a record the names stay empty and nodes show
    // their stored form.
    MirrorNames names;
    if (recorded)
        names = recorded->originalNamesText.empty() ? MirrorNames(recorded->originalNames)
                                                    : MirrorNames(recorded->originalNamesText);
    size_t unmet = 0;
    // Times are read only where they are printed.
    const TreeTimes times =
        call.format != OutputFormat::Text && !call.has("--count") ? TreeTimes::Read : TreeTimes::Leave;
    Expected<MirrorTree> tree = BuildMirrorTree(call.operands[0], *name, names, &unmet, times);
    if (!tree)
        return call.refuse(tree.error().message);
    // Three sources of trouble are added up: names that the tree builder could not place, names
    // malformed in the list, and names already found malformed when the record was read. The sum
    // has to wait until the tree is built, because the builder fills in unmet.
    if (const size_t damaged = unmet + names.malformed() + (recorded ? recorded->malformedNames : 0);
        damaged > 0)
        call.warning(
            TextWithArgument(call.texts, kTextOriginalNamesDamaged, QString::number(damaged)).toStdString());
    // A node's text as the file system gave it, unless --stored asks for the catalogue's.
    const bool stored = call.has("--stored");
    // The tree gives a null pointer for a node whose name has no original. For a person control
    // characters are taken out; for tables they stay, since the table output escapes them.
    const auto nodeText = [&](MirrorTree::NodeId node, bool forPerson) {
        const std::string* original = stored ? nullptr : tree->originalName(node);
        if (!original)
            return forPerson ? Shown(tree->text(node)) : ForTerminal(tree->text(node));
        return forPerson ? WithoutControls(*original) : *original;
    };
    // Tested before the format, so "--count --format json" prints the bare number.
    if (call.has("--count")) {
        call.out << tree->nodeCount() << '\n';
        return kDone;
    }
    if (call.format != OutputFormat::Text) {
        // Refused before the table is made, so no header line or opening bracket reaches the
        // output.
        if (call.value("--select"))
            return UsageError(call.err, "--select prints only with --format text");
        TableOutput table(call.out, call.format,
                          {{"key"}, {"text"}, {"picture", true}, {"parent"}, kModifiedColumn});
        std::string timeText;
        // Nodes are numbered from 0 in the order they were added. The top node has no parent and
        // gets an empty field in that column.
        for (MirrorTree::NodeId node = 0; node < tree->nodeCount(); ++node) {
            const MirrorTree::NodeId parent = tree->parent(node);
            SetTimeText(tree->modified(node), timeText);
            table.row({ForTerminal(tree->key(node)), nodeText(node, false),
                       std::to_string(int(tree->picture(node))),
                       parent == MirrorTree::kNone ? std::string() : ForTerminal(tree->key(parent)),
                       timeText});
        }
        return kDone;
    }
    for (MirrorTree::NodeId node = 0; node < tree->nodeCount(); ++node) {
        MirrorTree::NodeId parent = tree->parent(node);
        call.out << Shown(tree->key(node)) << '\t' << nodeText(node, true) << '\t' << int(tree->picture(node))
                 << '\t' << (parent == MirrorTree::kNone ? std::string() : Shown(tree->key(parent))) << '\n';
    }
    // The key is looked up in the stored form, like the keys printed above it, even where the
    // node's text shows an original name.
    if (std::optional<std::string> select = call.value("--select")) {
        const std::string key = Invocation::ToCatalogueText(*select);
        call.out << "selected: " << (tree->find(key) == MirrorTree::kNone ? "none" : Shown(key)) << '\n';
    }
    return kDone;
}

// The main window's list as the scope rule sees it: every mirror of the
// catalogue, those named by --mirror selected. Without --mirror the scope is
// every mirror.
struct ListScope {
    MirrorScope scope = MirrorScope::AllMirrors;
    // Holds a single name when no mirror was selected; see OpenWithScope. Do not take it for the
    // full list of mirrors.
    std::vector<MirrorListItem> list;

    // The hooks keep a copy of this object, list included, and call it as a function; a change to
    // the original after that has no effect on them.
    bool operator()(std::string_view name, bool previousDecision) const
    {
        return MirrorInScope(name, scope, list, previousDecision);
    }
};

// Opens the catalogue (operand 0) and takes the scope from --mirror. A name
// the catalogue lacks is refused, as the list could not hold it. With every
// mirror in scope the rule only asks whether the list is empty, so one name
// is enough.
std::optional<ListScope> OpenWithScope(const Invocation& call)
{
    // The full list is needed just to find the names given with "--mirror"; without them reading
    // stops after the first.
    const bool selected = !call.values("--mirror").empty();
    std::optional<std::vector<std::string>> names =
        OpenCatalogue(call, call.operands[0], selected ? SIZE_MAX : 1);
    if (!names)
        return std::nullopt;
    ListScope scope;
    for (std::string& name : *names)
        scope.list.push_back({std::move(name), false});
    // One unknown name refuses the whole command, even when the others exist. The same name given
    // twice marks the same item again and does no harm.
    for (const std::string& typed : call.values("--mirror")) {
        const std::string name = Invocation::ToCatalogueText(typed);
        auto item = std::find_if(scope.list.begin(), scope.list.end(),
                                 [&name](const MirrorListItem& listed) { return listed.name == name; });
        if (item == scope.list.end()) {
            RefuseUnknownMirror(call, typed);
            return std::nullopt;
        }
        item->selected = true;
        // Set by the first name found, and this is what makes the rule look at the selected marks.
        scope.scope = MirrorScope::SelectedMirrors;
    }
    return scope;
}

int RunSearch(const Invocation& call)
{
    std::optional<ListScope> scope = OpenWithScope(call);
    if (!scope)
        return kRefused;
    // The pattern "mp3" becomes "*mp3*", so it matches anywhere in a path.
    const std::string pattern = WrapSearchPattern(call.catalogueText(1));
    // Compiled here for its error alone, so that a bad pattern is reported before a long reading
    // begins.
    if (Expected<WildcardPattern> valid = CompileSearchPattern(pattern); !valid)
        return call.refuse("The search pattern \"" + ForTerminal(pattern) +
                           "\" is invalid: " + valid.error().message);
    SearchHooks hooks;
    hooks.mirrorInScope = *scope;
    // Made from the typed UTF-8 and not from the encoded pattern: characters outside Windows-1252
    // can then still match an original name.
    hooks.originalPattern = WrapTypedPattern(QString::fromStdString(call.operands[1]));
    const bool stored = call.has("--stored");
    // Original names are read where they are shown or can change the hits.
    OriginalNameIndex originals;
    // With "--count" or "--stored" and a pattern that originals cannot affect, the index stays
    // empty and the store is not read for it.
    if ((!stored && !call.has("--count")) || OriginalsCanChangeHits(hooks.originalPattern))
        originals = LoadOriginalNames(call);
    // The hooks keep a pointer, so the index has to stay where it is until the search has
    // returned.
    hooks.originals = &originals;
    // Pairs each option with the bound it sets, so that both share one piece of parsing.
    // "--min-size 700K" sets atLeast to 700 * 1024 = 716800; an option that was not given leaves
    // its bound unset.
    const std::pair<std::string_view, std::optional<uint64_t>*> bounds[] = {
        {"--min-size", &hooks.sizes.atLeast}, {"--max-size", &hooks.sizes.atMost}};
    for (const auto& [option, bound] : bounds) {
        const std::optional<std::string> typed = call.value(option);
        if (!typed)
            continue;
        *bound = ParseByteSize(*typed);
        if (!*bound)
            return UsageError(call.err,
                              std::string(option) + ": \"" + *typed +
                                  "\" is not a size (such as 123, 700K, 700M or 4G)");
    }
    // Can be judged only after the loop, when both bounds are known.
    if (!hooks.sizes.valid())
        return UsageError(call.err, "--min-size is larger than --max-size");
    if (call.has("--count")) {
        // Counted by two threads: each count on a cache line of its own.
        struct alignas(64) Count {
            uint64_t value = 0;
        };
        Count counts[2];
        // The function returned keeps a reference to the counter, which must outlive the search.
        // The hit's details are not looked at.
        const auto countInto = [](uint64_t& count) {
            return [&count](std::string_view, std::string_view, std::optional<uint64_t>, const std::string*,
                            int64_t) { ++count; };
        };
        TwoPartSinks sinks;
        sinks.first = countInto(counts[0].value);
        sinks.second = countInto(counts[1].value);
        // When the first part ends early, hits of the second must not count, as one reader would
        // not have reached them. With 40 hits in the first part and 25 in the second, the result
        // is 65 if the first part was whole and 40 if not.
        bool secondCounts = true;  // the second part's hits are not dropped
        sinks.firstPartEnded = [&secondCounts](bool whole) { secondCounts = whole; };
        Expected<bool> searched = SearchCatalogueInTwoParts(call.operands[0], pattern, hooks, false, sinks);
        // Told before the outcome is looked at, so a search that fails part-way still reports
        // damaged names.
        WarnAboutDamagedNames(call, originals);
        if (!searched)
            return call.refuse(searched.error().message);
        call.out << counts[0].value + (secondCounts ? counts[1].value : 0) << '\n';
        return kDone;
    }
    // A large catalogue is read in two parts at once; the second part's
    // rows or lines wait until the first part's are out.
    HeldOutput held(call.out);
    // Declared after held and before the outputs that write to it. Destruction runs backwards, so
    // a last flush of those outputs still finds both the stream and the buffer in place.
    std::ostream heldStream(&held);
    if (call.format != OutputFormat::Text) {
        const std::vector<OutputColumn> columns = {{"mirror"}, {"path"}, {"size", true}, kModifiedColumn};
        TableOutput firstTable(call.out, call.format, columns);
        // A continuation of the first table: its rows come after those of the first, so the two
        // have to be closed together as one output.
        TableOutput secondTable(heldStream, call.format, columns, TablePart::Continuation);
        // Each call makes a function with buffers of its own. The two parts run at the same time
        // and must not share them.
        const auto rowsInto = [stored](TableOutput& table) {
            // The texts of a row are made in buffers kept from row to row.
            return [to = &table, stored, mirrorBytes = std::string(), mirrorText = std::string(),
                    pathText = std::string(), timeText = std::string()](
                       std::string_view mirrorName, std::string_view path, std::optional<uint64_t> size,
                       const std::string* original, int64_t modified) mutable {
                // The mirror's name is converted once for a run of hits and then reused. At the
                // start both strings are empty, which is also right for a mirror with an empty
                // name.
                if (mirrorName != mirrorBytes) {  // a mirror's hits come one after another
                    mirrorBytes.assign(mirrorName);
                    mirrorText.clear();
                    AppendCp1252AsUtf8(mirrorName, mirrorText);
                }
                pathText.clear();
                if (original && !stored)
                    AppendOriginalPath(*original, pathText);
                else
                    AppendCp1252AsUtf8(path, pathText);
                // The largest 64-bit number has 20 digits, so 24 places are enough. to_chars
                // writes no terminator, hence the length beside it; a hit without a size gets
                // length 0 and so an empty field.
                std::array<char, 24> sizeText{};
                const size_t sizeLength = size
                    ? size_t(std::to_chars(sizeText.data(), sizeText.data() + sizeText.size(), *size).ptr -
                             sizeText.data())
                    : 0;
                SetTimeText(modified, timeText);
                to->row({mirrorText, pathText, std::string_view(sizeText.data(), sizeLength), timeText});
            };
        };
        TwoPartSinks sinks;
        sinks.first = rowsInto(firstTable);
        sinks.second = rowsInto(secondTable);
        sinks.timesWanted = true;
        bool secondPassed = false;  // the second part's rows follow the first's
        // Runs when the first part's rows are out. The separator is asked for at that moment
        // because it depends on what the first table has written, and it is used just if the
        // second part writes something.
        sinks.firstPartEnded = [&firstTable, &held, &secondPassed](bool whole) {
            held.release(whole, firstTable.separatorBefore());
            secondPassed = whole;
        };
        Expected<bool> searched = SearchCatalogueInTwoParts(call.operands[0], pattern, hooks, true, sinks);
        WarnAboutDamagedNames(call, originals);
        // The table is closed even when the search failed, so that the output keeps its form; the
        // refusal follows on stderr. Which way to close it depends on whether the second part's
        // rows were let through.
        if (secondPassed)
            firstTable.finishAfter(secondTable);
        else
            firstTable.finish();
        if (!searched)
            return call.refuse(searched.error().message);
        return kDone;
    }
    // Hits are printed as they are found; a read error part-way ends the
    // list with its message.
    LineOutput firstOut(call.out);
    LineOutput secondOut(heldStream);
    const auto printTo = [stored](LineOutput& out) {
        // As with the table rows, the buffers belong to the function returned, one set for each
        // part.
        return [to = &out, stored, scratch = std::string(), shown = std::string()](
                   std::string_view mirrorName, std::string_view path, std::optional<uint64_t>,
                   const std::string* original, int64_t) mutable {
            // Mirror name and path follow each other with nothing between them, the same form as
            // in RunDu and RunDupes.
            to->text(mirrorName);
            if (original && !stored) {
                SetOriginalForPerson(*original, scratch, shown);
                to->utf8(shown);
            } else
                to->text(path);
            to->endLine();
        };
    };
    TwoPartSinks sinks;
    sinks.first = printTo(firstOut);
    sinks.second = printTo(secondOut);
    // The first part's last lines may still sit in firstOut. Without the flush before the release,
    // the held lines of the second part would be printed ahead of them.
    sinks.firstPartEnded = [&firstOut, &held](bool whole) {
        firstOut.flush();
        held.release(whole);
    };
    Expected<bool> searched = SearchCatalogueInTwoParts(call.operands[0], pattern, hooks, false, sinks);
    // Sends on the second part's last lines now. Left to the destructor they would come out after
    // the warnings and any refusal below.
    secondOut.flush();
    WarnAboutDamagedNames(call, originals);
    if (!searched)
        return call.refuse(searched.error().message);
    return kDone;
}

int RunExport(const Invocation& call)
{
    std::optional<ListScope> scope = OpenWithScope(call);
    if (!scope)
        return kRefused;
    HtmlListRequest request;
    request.catalogue = call.operands[0];
    // As the dialog adds them: empty filters and case-blind repeats are passed over.
    for (const std::string& typed : call.values("--filter")) {
        // Filters are compared after encoding. Given "*.mp3", "*.MP3" and an empty one, the
        // request holds just "*.mp3".
        std::string filter = Invocation::ToCatalogueText(typed);
        if (!filter.empty() &&
            std::none_of(request.filters.begin(), request.filters.end(),
                         [&filter](const std::string& added) { return EqualsIgnoringCase(added, filter); }))
            request.filters.push_back(std::move(filter));
    }
    // RunCli has made sure that "--filter" was given, but not that a value was; "--filter=" ends
    // here.
    if (request.filters.empty())
        return UsageError(call.err, "export needs a --filter that is not empty");
    if (call.operands[1].empty())
        return UsageError(call.err, "the name of the list file (TARGET) is empty");
    request.target = WithHtmExtension(call.operands[1]);
    request.sorted = call.has("--sorted");
    request.decimalSeparator = NumberLocale::System().decimalSeparator;

    // A folder given by the user holds both templates directly; the program's own folder has them
    // one level down in Listdata.
    const std::optional<std::string> folder = call.value("--templates");
    const std::filesystem::path frame = folder ? ResolveInFolder(*folder, "listbase.dat")
                                               : ResolveInFolder(ProgramFolder(), "Listdata\\listbase.dat");
    const std::filesystem::path row =
        folder ? ResolveInFolder(*folder, "put.dat") : ResolveInFolder(ProgramFolder(), "Listdata\\put.dat");
    // Loaded before the target is touched, so a missing template leaves an existing list as it
    // was.
    Expected<HtmlListTemplates> templates = HtmlListTemplates::Load(frame, row);
    if (!templates)
        return call.refuse(templates.error().message);
    request.templates = std::move(*templates);

    OriginalNameIndex originals = LoadOriginalNames(call);
    // A pointer into this function's index, read while the list is written.
    request.originals = &originals;
    MirrorReadingHooks hooks;
    hooks.mirrorInScope = *scope;
    WarnAboutLeftovers(call, request.target);
    // The error is kept for a moment so that damaged names are reported first, whether or not the
    // export succeeded.
    MaybeError error = ExportHtmlList(request, hooks);
    WarnAboutDamagedNames(call, originals);
    if (error)
        return call.refuse(error->message);
    call.out << request.target.string() << '\n';
    return kDone;
}

int RunStats(const Invocation& call)
{
    if (!OpenCatalogue(call, call.operands[0], 0))
        return kRefused;
    CatalogueInfoTexts texts;
    // Relies on the labels having consecutive numbers, from kTextInfoCatalogue on and in the order
    // of CatalogueInfoTexts. A text number put between them would shift the labels that follow.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = call.texts.text(kTextInfoCatalogue + int(i));
    // The dialog names the open catalogue by its full path.
    const std::string label =
        Invocation::ToCatalogueText(std::filesystem::absolute(call.operands[0]).string());
    Expected<CatalogueInfo> info =
        GatherCatalogueInfo(call.operands[0], label, texts, NumberLocale::System().decimalSeparator);
    if (!info)
        return call.refuse(info.error().message);
    // Read without original names, as the report needs none. A problem here costs the scan lines
    // of the report but not the statistics.
    LoadedRecords records = LoadMirrorRecords(call.operands[0], NamesRead::None);
    if (records.problem)
        call.warning(records.problem->message + "; its records are left out.");
    if (call.format != OutputFormat::Text) {
        const std::vector<OutputColumn> columns = {
            {"catalogue"}, {"mirrors", true}, {"files", true}, {"bytes", true}};
        const std::vector<std::string> values = {call.operands[0], std::to_string(info->mirrorCount),
                                                 std::to_string(info->fileCount),
                                                 std::to_string(info->totalBytes)};
        // JSON gets a single object, as there is one catalogue to describe; the table output would
        // wrap it in an array. Columns and values are matched by position.
        if (call.format == OutputFormat::Json)
            call.out << JsonObject(columns, values) << '\n';
        else
            TableOutput(call.out, call.format, columns).row(values);
        return kDone;
    }
    AddRecordedScans(*info, records.records, call.texts, QLocale());
    std::string report = ForTerminal(info->report);
    // Takes out the carriage return of each pair. The search goes on from the same index, where
    // the line feed now stands.
    for (size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at))
        report.erase(at, 1);
    {
        std::string shown;
        // The report is cleaned line by line, because cleaning it whole would take its line breaks
        // as well. With "ab\ncd" the first pass takes 0 to 2 and adds the break, the second takes
        // 3 to 5. The bound includes the size itself, so an empty last line passes through with
        // length 0.
        for (size_t from = 0; from <= report.size();) {
            const size_t end = std::min(report.find('\n', from), report.size());
            shown.append(WithoutControls(std::string_view(report).substr(from, end - from)));
            if (end < report.size())
                shown.push_back('\n');
            from = end + 1;
        }
        report = std::move(shown);
    }
    call.out << report << '\n';
    return kDone;
}

int RunRemove(const Invocation& call)
{
    if (!OpenCatalogue(call, call.operands[0], 0))
        return kRefused;
    WarnAboutLeftovers(call, call.operands[0]);
    // Done before the removal, since the encoded name used below could otherwise fit a mirror
    // other than the one typed.
    if (MaybeError lookAlike = CheckTypedMirrorName(call.operands[0], call.operands[1]))
        return call.refuse(lookAlike->message);
    // Refused, untouched, when the mirror list would not hold the name.
    Expected<MirrorRemoval> removal = RemoveMirrorAndRecord(call.operands[0], call.catalogueText(1), true);
    if (!removal)
        return call.refuse(removal.error().message);
    // A name that is not there is a refusal and not a success with nothing done, so a script
    // notices a misspelt name.
    if (!removal->removed)
        return call.refuse("The catalogue \"" + call.operands[0] + "\" has no mirror named exactly \"" +
                           call.operands[1] + "\"; nothing was changed.");
    // At this point the mirror is gone from the catalogue. The trouble with its record is a
    // warning and leaves the exit status at 0.
    if (removal->recordProblem)
        call.warn(kTextRecordsNotChanged, removal->recordProblem->message);
    return kDone;
}

// The converter's checks are worded for its dialog; here the files are named.
std::string ConversionRefusal(const Invocation& call, TextId refusal)
{
    const std::string& source = call.operands[0];
    const std::string& target = call.operands[1];
    // The default case covers the remaining refusals, an empty name or the same file twice.
    // Emptiness is tested first, as two empty names would also pass for the same file.
    switch (refusal) {
    case kTextAlreadyCurrent:
        return "\"" + source + "\" already is a catalogue in the current format; it needs no conversion";
    case kTextNotBupNames:
        return "the names of both files must end in \".bup\": \"" + source + "\", \"" + target + "\"";
    default:
        if (source.empty() || target.empty())
            return "the name of the source or the target file is empty";
        return "\"" + source + "\" and \"" + target + "\" are the same file";
    }
}

int RunConvert(const Invocation& call)
{
    // The check has three outcomes: it could not be made, it refuses the files, or it gives the
    // generation, which is handed on to the conversion.
    Expected<ConversionCheck> check = CheckConversion(call.operands[0], call.operands[1]);
    if (!check)
        return call.refuse(check.error().message);
    if (check->refusalText)
        return call.refuse(ConversionRefusal(call, *check->refusalText));
    WarnAboutLeftovers(call, call.operands[1]);
    if (MaybeError error = ConvertLegacyCatalogue(call.operands[0], call.operands[1], check->generation))
        return call.refuse(error->message);
    return kDone;
}

std::string Counted(uint64_t count, std::string_view one, std::string_view many)
{
    // 1 takes the singular and 0 the plural: "1 file", "0 files".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Why the wizard's check refused a typed name, in the terms of a name given
// on the command line (the window's text speaks of the drive box).
std::string MirrorNameRefusal(const Invocation& call, const std::string& typed,
                              const std::vector<std::string>& names)
{
    // Shows the name as given on the command line, while typed is the form the check returned.
    // "--name" is a required option of "scan", so its value is present.
    const std::string shown = "\"" + WithoutControls(*call.value("--name")) + "\"";
    // Names taken already come first, then the empty name; what is left is the number. A new
    // reason in CheckMirrorName needs a case here, or it is reported as a number.
    if (std::any_of(names.begin(), names.end(),
                    [&typed](const std::string& listed) { return EqualsIgnoringCase(typed, listed); }))
        return "the catalogue \"" + call.operands[0] + "\" already has a mirror named " + shown +
            " (names are compared without regard to case)";
    if (typed.empty())
        return "the mirror name is empty";
    return "the mirror name " + shown + " is a number; a mirror needs a name that is not a number";
}

// Progress of a walk on the terminal: files and folders so far, on one
// line rewritten in place at most four times a second, and cleared at the end.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& err) : m_err(err) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { clear(); }

    void show(const ScanCounts& soFar)
    {
        const auto now = std::chrono::steady_clock::now();
        // A width of 0 means no line is on the screen, so the first call, and the first after
        // clear, prints at once without looking at m_last.
        if (m_shownWidth > 0 && now - m_last < std::chrono::milliseconds(250))
            return;
        m_last = now;
        const std::string line = std::string(kPrefix) + Counted(soFar.recorded, "file", "files") + ", " +
            Counted(soFar.folders, "folder", "folders") + " so far";
        // Blanks cover what a longer line left behind: after 40 characters, a line of 36 is
        // followed by 4. The line is plain ASCII, so its bytes can be counted as columns.
        m_err << '\r' << line << std::string(m_shownWidth > line.size() ? m_shownWidth - line.size() : 0, ' ')
              << std::flush;
        // The widest line so far is remembered, which lets clear wipe the whole stretch that was
        // written.
        m_shownWidth = std::max(m_shownWidth, line.size());
    }
    // Makes room for another message.
    void clear()
    {
        // With nothing shown nothing is written, so no carriage return ends up in a stderr that
        // was sent to a file.
        if (m_shownWidth == 0)
            return;
        // The second carriage return puts the cursor back at the start, where the next message
        // begins.
        m_err << '\r' << std::string(m_shownWidth, ' ') << '\r' << std::flush;
        m_shownWidth = 0;
    }

private:
    std::ostream& m_err;
    std::chrono::steady_clock::time_point m_last;
    size_t m_shownWidth = 0;
};

// What a walk shows on err while it runs: each path skipped with its reason,
// unless -q; progress when err is a terminal, unless -q.
class WalkReport {
public:
    // The functions given out below hold a pointer to this object, so it must stay in place until
    // the walk has ended.
    explicit WalkReport(const Invocation& call)
        : m_call(call), m_quiet(call.has("-q") || call.has("--quiet")), m_progress(call.err)
    {
    }

    ScanProgress progress()
    {
        // An empty function tells the walk that no progress is wanted.
        if (m_quiet || !m_call.errIsTerminal)
            return {};
        return [this](const ScanCounts& soFar, std::string_view) { m_progress.show(soFar); };
    }
    ScanSkipped skipped()
    {
        if (m_quiet)
            return {};
        return [this](std::string_view path, int errorNumber) {
            // The skipped path needs a line of its own; without this it would be added to the end
            // of the progress line. The next progress call then draws the line anew.
            m_progress.clear();
            m_call.err << kPrefix << "skipped " << WithoutControls(path) << ": " << std::strerror(errorNumber)
                       << '\n';
        };
    }
    // Call it when the walk returns, before a result or a refusal is printed. The destructor would
    // clear the line too late for that.
    void end() { m_progress.clear(); }

private:
    const Invocation& m_call;
    bool m_quiet;
    ProgressLine m_progress;
};

int RunScan(const Invocation& call)
{
    std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
    if (!names)
        return kRefused;
    const std::string typed = Invocation::ToCatalogueText(*call.value("--name"));
    // The check may hand back a name other than the one typed. name.text is the one that is
    // stored, and the user is told further down when the two differ.
    MirrorNameCheck name = CheckMirrorName(typed, *names, NumberLocale::System());
    if (!name.accepted || name.text.empty())
        return call.refuse(MirrorNameRefusal(call, name.text, *names));

    ScanRequest request;
    request.catalogue = call.operands[0];
    request.root = call.operands[1];
    request.mirrorName = name.text;
    // Taken from the typed UTF-8, because the encoded name may already have lost characters.
    request.fullName = FullNameToKeep(*call.value("--name"));
    // As in the wizard, an empty pattern leaves the one every scan starts with.
    const std::string pattern = Invocation::ToCatalogueText(call.value("--pattern").value_or(""));
    if (!pattern.empty())
        request.pattern = FilePattern(pattern);
    WarnAboutLeftovers(call, request.catalogue);
    WalkReport report(call);
    // Both functions come from report, which is declared before the request is used and lives past
    // the scan.
    request.progress = report.progress();
    request.skipped = report.skipped();
    Expected<ScanResult> counts = ScanIntoCatalogue(request);
    report.end();
    if (!counts)
        return call.refuse(counts.error().message);
    // Scripts need the stored name for later commands, so it is printed when it is not what they
    // passed.
    if (name.text != typed)
        call.out << "mirror name: " << Shown(name.text) << '\n';
    call.out << Counted(counts->recorded, "entry recorded", "entries recorded") << '\n';
    if (counts->skipped > 0)
        call.out << Counted(counts->skipped, "folder or file", "folders or files")
                 << (counts->skipped == 1 ? " skipped: it could not be read"
                                          : " skipped: they could not be read")
                 << '\n';
    if (counts->originalNames > 0)
        call.say(TextWithArgument(call.texts, kTextOriginalNamesKept, QString::number(counts->originalNames))
                     .toStdString());
    if (counts->recordProblem)
        call.warn(kTextRecordsNotChanged, counts->recordProblem->message);
    // The mirror was added in either case; status 3 says that something is missing from it.
    // Trouble with the record above does not change the status.
    return counts->skipped > 0 ? kPartialScan : kDone;
}

// The catalogue's records; an unreadable companion file is warned about and
// counts as none.
MirrorRecords LoadRecords(const Invocation& call, NamesRead names, const std::vector<SectionOnDisk>* digested)
{
    // The default values stand in the declaration further up and must not be repeated here. A null
    // digested means that the caller has no digests to hand over.
    LoadedRecords loaded = LoadMirrorRecords(call.operands[0], names, digested);
    if (loaded.problem)
        call.warn(kTextRecordsUnreadable, loaded.problem->message);
    // A record kept for lines another program changed is not shown as true.
    for (const std::string& name : loaded.unmatched)
        call.warning("the store holds nothing for the mirror \"" + WithoutControls(ForTerminal(name)) +
                     "\" as its lines are now; they were changed after it was scanned");
    // Moved out last, after the warnings have read the other members of loaded.
    return std::move(loaded.records);
}

QString KnownNumber(int64_t value)
{
    // A negative number stands for not known and becomes an empty text; 0 is a known count and is
    // printed.
    return value < 0 ? QString() : QString::number(value);
}

// The fields of a record as "info" prints them: the name of the tab-separated
// column, the label on a terminal, the value (empty when not known).
struct RecordField {
    std::string_view column;
    std::string_view label;
    // A plain function pointer, which a lambda without captures turns into. An entry therefore
    // cannot carry state of its own.
    QString (*value)(const MirrorRecord&);
    bool number = false;  // a count or a size: bare in JSON
};
// The order here is the order of the columns and of the lines in a block. An entry added here
// appears in both layouts; programs read the column names, so changing one changes what they find.
const RecordField kRecordFields[] = {
    {"scanStarted", "scan started", [](const MirrorRecord& r) { return r.scanStarted; }},
    {"scanEnded", "scan ended", [](const MirrorRecord& r) { return r.scanEnded; }},
    {"scannedFolder", "scanned folder", [](const MirrorRecord& r) { return r.scannedFolder; }},
    {"filePattern", "file types", [](const MirrorRecord& r) { return r.filePattern; }},
    {"volumeLabel", "volume label", [](const MirrorRecord& r) { return r.volumeLabel; }},
    {"volumeUuid", "volume UUID", [](const MirrorRecord& r) { return r.volumeUuid; }},
    {"fileSystemType", "file system", [](const MirrorRecord& r) { return r.fileSystemType; }},
    {"volumeTotalBytes", "volume size (bytes)",
     [](const MirrorRecord& r) { return KnownNumber(r.volumeTotalBytes); }, true},
    {"volumeFreeBytes", "volume free (bytes)",
     [](const MirrorRecord& r) { return KnownNumber(r.volumeFreeBytes); }, true},
    {"filesRecorded", "files recorded", [](const MirrorRecord& r) { return KnownNumber(r.filesRecorded); },
     true},
    {"bytesRecorded", "bytes recorded", [](const MirrorRecord& r) { return KnownNumber(r.bytesRecorded); },
     true},
    {"foldersSkipped", "folders skipped", [](const MirrorRecord& r) { return KnownNumber(r.foldersSkipped); },
     true},
    {"filesSkipped", "files skipped", [](const MirrorRecord& r) { return KnownNumber(r.filesSkipped); },
     true},
    {"programVersion", "program version", [](const MirrorRecord& r) { return r.programVersion; }},
    {"note", "note", [](const MirrorRecord& r) { return r.note; }},
    {"location", "location", [](const MirrorRecord& r) { return r.location; }},
};

// For a program: a row per mirror; a mirror without a record has empty
// fields. The last column says whether the store holds the modification
// times of the mirror's files (true or false; empty, and null in JSON, when
// the store cannot be read).
void PrintRecordsTable(std::ostream& out, OutputFormat format, const std::vector<std::string>& names,
                       const MirrorRecords& records, const std::set<std::string>* timed)
{
    // The columns and the values of a row are built in the same order: the mirror, the fields of
    // kRecordFields, the times. A change to one side must be made to the other.
    std::vector<OutputColumn> columns = {{"mirror"}};
    for (const RecordField& field : kRecordFields)
        columns.push_back({field.column, field.number});
    columns.push_back({"modificationTimes", true});
    TableOutput table(out, format, std::move(columns));
    // Lives outside the loop because the reference in the loop may be bound to it.
    const MirrorRecord none;
    for (const std::string& name : names) {
        const auto found = records.find(name);
        const MirrorRecord& record = found == records.end() ? none : found->second;
        std::vector<std::string> values = {ForTerminal(name)};
        for (const RecordField& field : kRecordFields)
            values.push_back(field.value(record).toStdString());
        // Three states: no set means the times could not be learned and gives an empty field,
        // otherwise the name's presence in the set decides between true and false.
        values.emplace_back(!timed ? "" : timed->count(name) ? "true" : "false");
        table.row(values);
    }
}

// For a person: a block per mirror, with only what is known, and a line
// for a mirror whose files' modification times are not known.
void PrintRecordBlocks(std::ostream& out, const std::vector<std::string>& names, const MirrorRecords& records,
                       const std::set<std::string>* timed)
{
    // Only ever for a terminal.
    constexpr size_t kLabelWidth = 24;  // the longest label and a blank
    for (size_t at = 0; at < names.size(); ++at) {
        if (at > 0)
            out << '\n';
        out << WithoutControls(ForTerminal(names[at])) << '\n';
        // Without a set nothing is claimed about times, so no line is printed for them.
        const bool untimed = timed && timed->count(names[at]) == 0;
        const auto found = records.find(names[at]);
        if (found == records.end() || found->second.empty()) {
            out << "  not recorded\n" << (untimed ? "  no modification times\n" : "");
            continue;
        }
        for (const RecordField& field : kRecordFields) {
            const QString value = field.value(found->second);
            if (value.isEmpty())
                continue;
            std::string label = "  " + std::string(field.label) + ":";
            // "  volume size (bytes):" takes 22 places and is filled up to 24. A label that
            // reaches the width would still get one blank, from the size plus 1.
            label.resize(std::max(label.size() + 1, kLabelWidth), ' ');
            // Lines of a note after its first stand under the first.
            std::string text = value.toStdString();
            // For "a\nb" the break is at 1 and 24 blanks go in at 2, which puts "b" below "a". The
            // search continues behind the break, through the blanks just added.
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
                text.insert(at + 1, kLabelWidth, ' ');
            out << label << text << '\n';
        }
        if (untimed)
            out << "  no modification times\n";
    }
}

int RunDupes(const Invocation& call)
{
    const std::optional<OutputFormat> format = ParseOutputFormat(call.value("--format").value_or("text"));
    if (!format)
        return UsageError(call.err, "--format takes text, tsv or json");
    DuplicateQuery query;
    if (std::optional<std::string> typed = call.value("--min-size")) {
        // Without the option the query keeps its own default; a given 0 lets files of every size
        // in.
        const std::optional<uint64_t> minimum = ParseByteSize(*typed);
        if (!minimum)
            return UsageError(call.err,
                              "--min-size takes a size such as 700K, 1M or 4G, not \"" + *typed + "\"");
        query.minimumSize = *minimum;
    }
    query.acrossMirrors = call.has("--across");
    std::optional<ListScope> scope = OpenWithScope(call);
    if (!scope)
        return kRefused;
    MirrorReadingHooks hooks;
    hooks.mirrorInScope = *scope;
    // Names that lost characters are compared by their originals, whichever form is printed.
    OriginalNameIndex originals = LoadOriginalNames(call);
    // The query points at the index, which is moved away further down, after the search has
    // returned.
    query.originals = &originals;
    const Expected<DuplicateResult> found = FindDuplicates(call.operands[0], query, hooks);
    if (!found)
        return call.refuse(found.error().message);
    // Has to come before the move into ShownPaths, which takes the counts along.
    WarnAboutDamagedNames(call, originals);
    const bool stored = call.has("--stored");
    // A group without an original name shows its stored one. The result may hold control
    // characters, so the text layout cleans it while the table escapes it.
    const auto groupName = [stored](const DuplicateGroup& group) {
        return group.originalName.empty() || stored ? ForTerminal(group.name) : group.originalName;
    };
    ShownPaths shown(call, std::move(originals));
    if (*format == OutputFormat::Text) {
        // The C locale keeps the sizes alike on every system: 1572864 bytes read "1.5 MB", with a
        // point and units of 1024.
        const QLocale locale = QLocale::c();
        for (const DuplicateGroup& group : found->groups) {
            call.out << WithoutControls(
                            locale
                                .formattedDataSize(qint64(group.size), 1, QLocale::DataSizeTraditionalFormat)
                                .toStdString())
                     << " \u00d7 " << group.entries.size() << ' ' << WithoutControls(groupName(group))
                     << '\n';
            for (const DuplicateEntry& entry : group.entries)
                call.out << "    "
                         << WithoutControls(ForTerminal(entry.mirrorName) +
                                            shown.of(entry.mirrorName, entry.path))
                         << '\n';
        }
        return kDone;
    }
    TableOutput table(call.out, *format,
                      {{"group", true}, {"name", false}, {"size", true}, {"mirror", false}, {"path", false}});
    size_t number = 0;
    for (const DuplicateGroup& group : found->groups) {
        // Counts from 1. Entries with the same number belong together, which is how a reader of
        // the rows finds the groups again.
        ++number;
        for (const DuplicateEntry& entry : group.entries)
            table.row({std::to_string(number), groupName(group), std::to_string(group.size),
                       ForTerminal(entry.mirrorName), shown.of(entry.mirrorName, entry.path)});
    }
    table.finish();
    return kDone;
}

int RunInfo(const Invocation& call)
{
    std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
    if (!names)
        return kRefused;
    if (call.operands.size() > 1) {
        // One named mirror goes through the same printing as the full list, as a list of one.
        std::optional<std::string> name = ListedMirror(call, *names);
        if (!name)
            return kRefused;
        *names = {*name};
    }
    SortMirrorNames(*names);
    // Sections that share a name share its record: shown once.
    std::set<std::string> shown;
    // The predicate keeps its memory in shown, outside itself, so copies made by the algorithm
    // share it. The first of equal names stays.
    names->erase(std::remove_if(names->begin(), names->end(),
                                [&shown](const std::string& name) { return !shown.insert(name).second; }),
                 names->end());
    const MirrorRecords records = LoadRecords(call);
    // A store that cannot be read was warned about with the records.
    const Expected<std::set<std::string>> timed = MirrorsWithTimes(call.operands[0]);
    const std::set<std::string>* known = timed ? &*timed : nullptr;
    // Text that goes into a pipe or a file becomes tab-separated rows, as a program is likely to
    // read it; blocks are for a terminal.
    if (call.format == OutputFormat::Text && call.outIsTerminal)
        PrintRecordBlocks(call.out, *names, records, known);
    else
        PrintRecordsTable(call.out, call.format == OutputFormat::Text ? OutputFormat::Tsv : call.format,
                          *names, records, known);
    return kDone;
}

int RunDu(const Invocation& call)
{
    const std::optional<std::string> name = OpenAtMirror(call);
    if (!name)
        return kRefused;
    // Without "--depth" no folder is deep enough to be left out.
    int depth = INT_MAX;
    if (std::optional<std::string> typed = call.value("--depth")) {
        const char* end = typed->data() + typed->size();
        // from_chars may stop early, so "2x" is caught by comparing the end, "-1" by its sign, and
        // a number too large for an int by the error code.
        auto [stop, ec] = std::from_chars(typed->data(), end, depth);
        if (typed->empty() || ec != std::errc() || stop != end || depth < 0)
            return UsageError(call.err, "--depth: \"" + *typed + "\" is not a whole number of 0 or more");
    }
    // An empty path stands for the mirror as a whole.
    const std::string folder =
        MirrorFolderPath(call.operands.size() > 2 ? Invocation::ToCatalogueText(call.operands[2]) : "");
    // Times are asked for only when they will be printed, which the text layout does not do.
    Expected<std::vector<FolderTotal>> totals =
        MirrorFolderTotals(call.operands[0], *name, folder, call.format != OutputFormat::Text);
    if (!totals)
        return call.refuse(totals.error().message);
    // Leaves out rows and changes no sums: a folder's bytes were added up before, with those of
    // the folders below it.
    totals->erase(std::remove_if(totals->begin(), totals->end(),
                                 [depth](const FolderTotal& total) { return total.depth > depth; }),
                  totals->end());
    if (call.has("--sort"))
        std::stable_sort(totals->begin(), totals->end(),
                         [](const FolderTotal& a, const FolderTotal& b) { return a.bytes > b.bytes; });
    if (call.format == OutputFormat::Text) {
        LineOutput out(call.out);
        for (const FolderTotal& total : *totals)
            out.utf8(std::to_string(total.bytes)).utf8("\t").text(*name).text(total.path).endLine();
        return kDone;
    }
    TableOutput table(call.out, call.format, {{"path"}, {"bytes", true}, {"files", true}, kModifiedColumn});
    for (const FolderTotal& total : *totals)
        table.row({ForTerminal(*name + total.path), std::to_string(total.bytes), std::to_string(total.files),
                   TimeText(total.modified)});
    return kDone;
}

int RunNote(const Invocation& call)
{
    // Unset means leave as it is, while an empty text means clear it.
    const std::optional<std::string> note = call.value("--note");
    const std::optional<std::string> location = call.value("--location");
    if (!note && !location)
        return UsageError(call.err, "note needs --note or --location");
    const std::optional<std::string> name = OpenAtMirror(call);
    if (!name)
        return kRefused;
    // Called for its warnings; the records it returns are not used, as the change below reads them
    // itself.
    LoadRecords(call);  // an unreadable companion file is replaced: say so first
    WarnAboutLeftovers(call, CompanionPath(call.operands[0]));
    MaybeError notice;
    MaybeError error = ChangeMirrorRecords(
        call.operands[0],
        [&](MirrorRecords& records) {
            // Makes a record when the mirror has none. If both texts end up empty, the test below
            // takes it out again, so clearing a note leaves no empty record behind. The reference
            // is dead after that.
            MirrorRecord& record = records[*name];
            if (note)
                record.note = QString::fromStdString(*note);
            if (location)
                record.location = QString::fromStdString(*location);
            if (record.empty())
                records.erase(*name);
        },
        {}, &notice);
    if (error)
        return call.refuse(error->message);
    // A notice comes with a change that went through, unlike the error above.
    if (notice)
        call.warning(notice->message);
    return kDone;
}

int RunUpdate(const Invocation& call)
{
    std::optional<std::vector<std::string>> names = OpenCatalogue(call, call.operands[0]);
    if (!names)
        return kRefused;
    const std::string name = call.catalogueText(1);
    if (std::find(names->begin(), names->end(), name) == names->end())
        return call.refuse("The catalogue \"" + call.operands[0] + "\" has no mirror named exactly \"" +
                           call.operands[1] + "\"; nothing was changed.");
    if (MaybeError lookAlike = CheckTypedMirrorName(call.operands[0], call.operands[1]))
        return call.refuse(lookAlike->message);
    // Original names are read too, unlike in RunStats, since the whole record is used from here
    // on.
    LoadedRecords loaded = LoadMirrorRecords(call.operands[0]);
    if (loaded.problem)
        call.warning(loaded.problem->message);
    const auto known = loaded.records.find(name);
    // A copy, and an empty one when nothing is recorded. In that case there is no folder to go
    // back to, and ROOT must be given.
    const MirrorRecord record = known == loaded.records.end() ? MirrorRecord() : known->second;

    UpdateRequest request;
    request.catalogue = call.operands[0];
    request.mirrorName = name;
    // The mirror is scanned with the pattern of its last scan, so files it left out then do not
    // show up as added.
    request.filePattern = record.filePattern;
    if (call.operands.size() > 2) {
        request.root = call.operands[2];
    } else {
        // Looks for the recorded volume among the drives mounted now, so the folder may lie under
        // another mount point than at the last scan.
        const QString root = MirrorRootNow(record, call.drives.drives());
        if (root.isEmpty())
            return call.refuse("The folder the mirror \"" + call.operands[1] +
                               "\" was scanned from cannot be found: its drive is not connected, or "
                               "the mirror has no record of it. Give the folder to scan as ROOT.");
        request.root = root.toStdString();
    }
    const bool dryRun = call.has("--dry-run");
    // A dry run writes nothing to the catalogue, so there is no old copy to be warned about.
    if (!dryRun)
        WarnAboutLeftovers(call, request.catalogue);
    WalkReport report(call);
    request.progress = report.progress();
    request.skipped = report.skipped();
    // Scans and compares but leaves the catalogue as it is. The result must then be ended by
    // discard or commit, which happens after the changes have been printed.
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
    report.end();
    if (!update)
        return call.refuse(update.error().message);
    // Fixed before the update is discarded or committed, and returned by both ways out.
    const int done = update->scanCounts().skipped > 0 ? kPartialScan : kDone;
    if (call.format != OutputFormat::Text) {
        // Rows only: what was skipped is named on stderr and in the exit status.
        static const char* const kKinds[] = {"+", "-", "~", "~"};
        TableOutput table(call.out, call.format,
                          {{"kind"},
                           {"path"},
                           {"oldSize", true},
                           {"newSize", true},
                           {"oldModified", false, true},
                           {"newModified", false, true}});
        for (size_t i = 0; i < update->changeCount(); ++i) {
            const EntryChange change = update->change(i);
            table.row({kKinds[int(change.kind)], ForTerminal(change.path), std::string(change.oldSize),
                       std::string(change.newSize), TimeText(change.oldTime), TimeText(change.newTime)});
        }
    } else {
        {
            // The inner block ends the output's life and so writes its lines before the summary
            // goes straight to the stream.
            LineOutput out(call.out);
            for (size_t i = 0; i < update->changeCount(); ++i)
                out.text(ChangeLine(update->change(i))).endLine();
        }
        const ChangeCounts& counts = update->counts();
        call.out << counts.added << " added, " << counts.removed << " removed, " << counts.resized
                 << " changed in size, " << counts.retimed << " changed in time"
                 << (dryRun ? "; nothing was changed (--dry-run)" : "") << '\n';
    }
    if (update->scanCounts().skipped > 0 && call.format == OutputFormat::Text)
        call.out << Counted(update->scanCounts().skipped, "folder or file", "folders or files")
                 << (update->scanCounts().skipped == 1 ? " skipped: it could not be read"
                                                       : " skipped: they could not be read")
                 << '\n';
    if (dryRun) {
        update->discard();
        return done;
    }
    // The changes are on the screen by now. If the commit is refused, the list stays there and the
    // refusal on stderr says that it was not carried out.
    Expected<UpdateOutcome> outcome = update->commit();
    if (!outcome)
        return call.refuse(outcome.error().message);
    // The new entries are in the catalogue, so this warns and keeps the status the scan earned.
    if (outcome->recordProblem)
        call.warning("the mirror was updated, but its record was not: " + outcome->recordProblem->message);
    return done;
}

int RunDiff(const Invocation& call)
{
    const std::optional<OutputFormat> format = ParseOutputFormat(call.value("--format").value_or("text"));
    if (!format)
        return UsageError(call.err, "--format takes text, tsv or json");
    // Asks for no names, as it just checks the file; the two mirrors are looked up by the
    // comparison.
    if (!OpenCatalogue(call, call.operands[0], 0))
        return kRefused;
    const MatchBy matchBy = call.has("--by-name") ? MatchBy::NameAndSize : MatchBy::Path;
    // Names that lost characters are paired by their originals, whichever form is printed.
    OriginalNameIndex originals = LoadOriginalNames(call);
    // Gets the address of originals, which may be moved into ShownPaths only when the comparison
    // is done.
    Expected<MirrorComparison> compared =
        CompareMirrors(call.operands[0], call.catalogueText(1), call.catalogueText(2), matchBy, &originals);
    if (!compared)
        return call.refuse(compared.error().message);
    WarnAboutDamagedNames(call, originals);
    // A path only in B is B's; the others are A's.
    ShownPaths shown(call, std::move(originals));
    const std::string mirrorA = call.catalogueText(1);
    const std::string mirrorB = call.catalogueText(2);
    const auto shownPath = [&](const MirrorDifference& difference) {
        // For a file known to both mirrors the path is taken from A, so its original is looked up
        // under A's name.
        return shown.of(difference.kind == DifferenceKind::OnlyInB ? mirrorB : mirrorA, difference.path);
    };
    if (*format != OutputFormat::Text) {
        // Indexed by the value of the difference's kind; the order must follow that enumeration.
        static const char* const kKinds[] = {"<", ">", "~"};
        TableOutput table(call.out, *format, {{"kind"}, {"path"}, {"sizeA", true}, {"sizeB", true}});
        for (size_t i = 0; i < compared->size(); ++i) {
            const MirrorDifference difference = compared->difference(i);
            table.row({kKinds[int(difference.kind)], shownPath(difference), std::string(difference.sizeA),
                       std::string(difference.sizeB)});
        }
        return kDone;
    }
    {
        LineOutput out(call.out);
        for (size_t i = 0; i < compared->size(); ++i) {
            // "< PATH SIZE" with the path as shown.
            const MirrorDifference difference = compared->difference(i);
            // The line is built with the stored path, converted, and then has its path exchanged
            // for the one to show.
            const std::string line = ForTerminal(DifferenceLine(difference));
            const size_t pathAt = 2;
            // Measured after the conversion, because the offsets apply to UTF-8: a stored "é.txt"
            // has 5 bytes but takes 6 here. With those, the rest of the line begins at 2 + 6 = 8,
            // at the blank before the size.
            const size_t storedLength = ForTerminal(difference.path).size();
            out.utf8(WithoutControls(line.substr(0, pathAt) + shownPath(difference) +
                                     line.substr(pathAt + storedLength)))
                .endLine();
        }
    }
    const DifferenceCounts& counts = compared->counts();
    call.out << counts.onlyInA << " only in \"" << WithoutControls(call.operands[1]) << "\", "
             << counts.onlyInB << " only in \"" << WithoutControls(call.operands[2]) << "\", "
             << counts.resized << " with another size" << '\n';
    return kDone;
}

struct Subcommand {
    std::string_view name;
    // Also the text of the message for a wrong number of operands, so it has to agree with
    // operandCount and optionalOperands.
    std::string_view arguments;  // as the usage shows them
    std::string_view summary;
    size_t operandCount;
    // Compared with the whole argument. "--count=1" is therefore no flag and is refused as an
    // unknown option.
    std::vector<std::string_view> flags;
    std::vector<std::string_view> options;  // take a value; may be repeated
    // A name here must stand in options as well: the parser knows options by that list and would
    // refuse it as unknown otherwise.
    std::vector<std::string_view> required;  // options that must be given
    // Called after operands, required options and "--format" have passed their checks; its result
    // is the exit status.
    int (*run)(const Invocation&);
    // With 2 operands needed and 1 here, as for "update", 2 or 3 are accepted. Entries are filled
    // by position, so a 0 has to be written where an example follows.
    size_t optionalOperands = 0;  // operands that may follow the required ones
    std::string_view example = {};  // a whole command line, for its help
};

// A new subcommand is one more entry here.
const Subcommand kSubcommands[] = {
    {"new",
     "PATH [--force]",
     "Create an empty catalogue; \".bup\" is appended unless PATH ends in it.\n"
     "With --force an existing file is replaced. Prints the catalogue's path.",
     1,
     {"--force"},
     {},
     {},
     RunNew,
     0,
     "vellumdex-cli new music"},
    {"mirrors",
     "CATALOGUE",
     "List the catalogue's mirror names, one per line, in the sorted order of\n"
     "the main window's list.",
     1,
     {},
     {},
     {},
     RunMirrors,
     0,
     "vellumdex-cli mirrors music.bup"},
    {"mounted",
     "CATALOGUE",
     "List the mirrors whose volume is mounted now, in the order of \"mirrors\":\n"
     "name, mount point and the folder the mirror was scanned from as it is\n"
     "reached now (empty when it is gone), tab-separated. A volume is known by\n"
     "its file system UUID, else by its label and size, as recorded at the scan.",
     1,
     {},
     {},
     {},
     RunMounted,
     0,
     "vellumdex-cli mounted music.bup"},
    {"tree",
     "CATALOGUE MIRROR [--select KEY] [--count] [--stored] [--format FORMAT]",
     "Print the mirror's tree, one node per line in the order added: key, text,\n"
     "picture (1 mirror, 2 folder, 3 file) and the parent's key, tab-separated.\n"
     "--select adds \"selected: KEY\" or \"selected: none\"; --count prints only\n"
     "the number of nodes. A name the catalogue could not store shows as the\n"
     "file system gave it (keys stay as stored); --stored shows the stored one.\n"
     "tsv and json add modified: a file's modification time, a folder's newest\n"
     "below it, in UTC (2026-12-16T09:10:28Z), empty or null where not known.",
     2,
     {"--count", "--stored"},
     {"--select", "--format"},
     {},
     RunTree,
     0,
     "vellumdex-cli tree music.bup Holiday --count"},
    {"search",
     "CATALOGUE PATTERN [--mirror NAME]... [--min-size SIZE] [--max-size SIZE] [--count] [--stored] "
     "[--format FORMAT]",
     "Print the entries whose path matches the pattern, wrapped in \"*\" as the\n"
     "search dialog does, without regard to case: mirror name and path, in\n"
     "catalogue order. With --mirror only the named mirrors are searched.\n"
     "--min-size and --max-size keep the entries of at least and at most SIZE\n"
     "bytes (such as 123, 700K, 700M or 4G, in units of 1024), for example\n"
     "search music.bup mp3 --min-size 5M. --count prints only the number of hits.\n"
     "Names the catalogue could not store are matched and printed as the file\n"
     "system gave them; --stored prints the catalogue's form instead. tsv and\n"
     "json give mirror, path, size and modified (the file's modification time\n"
     "in UTC, empty or null where not known).",
     2,
     {"--count", "--stored"},
     {"--mirror", "--min-size", "--max-size", "--format"},
     {},
     RunSearch,
     0,
     "vellumdex-cli search music.bup \"*.flac\" --mirror Holiday --min-size 5M"},
    {"dupes",
     "CATALOGUE [--mirror NAME]... [--min-size SIZE] [--across] [--stored] [--format text|tsv|json]",
     "Print groups of files with the same name, without regard to case, and the\n"
     "same size, largest total first: a line \"SIZE \u00d7 COUNT NAME\" per group, then\n"
     "its entries (mirror and path) indented. --min-size leaves out smaller files\n"
     "(default 1M; 0 keeps all); --across keeps only groups on more than one\n"
     "mirror; --mirror reads only the named mirrors. tsv and json give a row per\n"
     "entry: group number, name, size, mirror, path. Names and paths are shown,\n"
     "and names compared, as the file system named them; --stored shows the\n"
     "catalogue's form.",
     1,
     {"--across", "--stored"},
     {"--mirror", "--min-size", "--format"},
     {},
     RunDupes,
     0,
     "vellumdex-cli dupes music.bup --min-size 100M --across"},
    {"export",
     "CATALOGUE TARGET --filter F [--filter F]... [--mirror NAME]... [--sorted] "
     "[--templates DIR]",
     "Write an HTML list of the entries whose whole path matches a filter.\n"
     "\".htm\" is appended unless TARGET ends in it. The templates listbase.dat\n"
     "and put.dat come from the program's Listdata folder unless --templates\n"
     "names another. With --mirror only the named mirrors are listed; --sorted\n"
     "sorts the rows. Prints the page's path.",
     2,
     {"--sorted"},
     {"--filter", "--mirror", "--templates"},
     {"--filter"},
     RunExport,
     0,
     "vellumdex-cli export music.bup list --filter \"*.mp3\" --sorted"},
    {"stats",
     "CATALOGUE [--format FORMAT]",
     "Print the catalogue's statistics: mirrors, files and total size.",
     1,
     {},
     {"--format"},
     {},
     RunStats,
     0,
     "vellumdex-cli stats music.bup --format json"},
    {"remove",
     "CATALOGUE MIRROR",
     "Remove every section of the mirror with exactly that name (same case).\n"
     "Refused, with the file untouched, when no mirror has that name.",
     2,
     {},
     {},
     {},
     RunRemove,
     0,
     "vellumdex-cli remove music.bup Holiday"},
    {"convert",
     "SOURCE TARGET",
     "Convert a catalogue of an earlier generation into TARGET in the current\n"
     "format. Both names must end in \".bup\"; an existing TARGET is replaced.",
     2,
     {},
     {},
     {},
     RunConvert,
     0,
     "vellumdex-cli convert old.bup new.bup"},
    {"scan",
     "CATALOGUE ROOT --name NAME [--pattern PATTERNS] [-q|--quiet]",
     "Walk the folder ROOT as a drive and add it as the catalogue's newest\n"
     "mirror. PATTERNS selects files, such as \"*.mp3;*.flac\" (default \"*.*\",\n"
     "every file). Prints the number of entries recorded and of those skipped.\n"
     "Each folder or file that cannot be read is named on stderr with the\n"
     "reason, and the mirror is added without it (exit status 3). On a\n"
     "terminal, stderr shows the files and folders found so far. -q shows\n"
     "neither.",
     2,
     {"-q", "--quiet"},
     {"--name", "--pattern"},
     {"--name"},
     RunScan,
     0,
     "vellumdex-cli scan music.bup /media/usb --name Holiday --pattern \"*.mp3;*.flac\""},
    {"update",
     "CATALOGUE MIRROR [ROOT] [--dry-run] [-q|--quiet] [--format FORMAT]",
     "Scan the mirror's folder again and replace its entries in place; the\n"
     "other mirrors keep their order. ROOT is the folder to scan; without it,\n"
     "the folder the mirror was scanned from, on its drive wherever that is\n"
     "mounted now. Prints one line per change (\"+ PATH SIZE\", \"- PATH SIZE\",\n"
     "\"~ PATH OLD NEW\") and a summary; --dry-run changes nothing. A file of\n"
     "the same size whose modification time changed is changed too (\"~\"),\n"
     "where the catalogue's store knows the old time. tsv and json give a row\n"
     "per change: kind, path, oldSize, newSize, oldModified, newModified (UTC,\n"
     "empty or null where not known), and no summary. What cannot be read is\n"
     "named on stderr and gives exit status 3, as for scan; -q too.",
     2,
     {"--dry-run", "-q", "--quiet"},
     {"--format"},
     {},
     RunUpdate,
     1,
     "vellumdex-cli update music.bup Holiday --dry-run"},
    {"diff",
     "CATALOGUE MIRROR_A MIRROR_B [--by-name] [--stored] [--format text|tsv|json]",
     "Compare two mirrors file by file: \"< PATH SIZE\" is only in MIRROR_A,\n"
     "\"> PATH SIZE\" only in MIRROR_B, \"~ PATH SIZE_A SIZE_B\" in both with\n"
     "another size; then a line of counts. --by-name pairs files by name and\n"
     "size wherever they sit, so files moved to other folders are no difference.\n"
     "--format tsv or json prints rows of kind, path, sizeA and sizeB instead.\n"
     "Paths are shown, and paired when both mirrors know them, as the file\n"
     "system named them; --stored shows the catalogue's form.",
     3,
     {"--by-name", "--stored"},
     {"--format"},
     {},
     RunDiff,
     0,
     "vellumdex-cli diff music.bup Holiday Backup --by-name"},
    {"info",
     "CATALOGUE [MIRROR] [--format FORMAT]",
     "Print what is recorded of each mirror, or only of MIRROR, in the order of\n"
     "the main window's list: scan times, the folder, file types and volume\n"
     "scanned, counts, note and location, from the catalogue's store\n"
     "CATALOGUE.db, and whether it holds the files' modification times. On a\n"
     "terminal a block per mirror (\"not recorded\" when nothing is, \"no\n"
     "modification times\" when they are not known); otherwise a header line and\n"
     "one tab-separated line per mirror, with tabs, line breaks and backslashes\n"
     "written as \\t, \\n and \\\\; its last column, modificationTimes, is\n"
     "true or false.",
     1,
     {},
     {"--format"},
     {},
     RunInfo,
     1,
     "vellumdex-cli info music.bup Holiday"},
    {"du",
     "CATALOGUE MIRROR [PATH] [--depth N] [--sort] [--format FORMAT]",
     "Print where the mirror's space goes, as du does: the bytes under each\n"
     "folder and its path, children before parents, or largest first with\n"
     "--sort. PATH limits it to a folder inside the mirror (such as img\\beach);\n"
     "--depth N shows folders at most N levels below it. For example\n"
     "du photos.bup Holiday --depth 1 --sort. tsv and json give path, bytes,\n"
     "files and modified (the newest modification time below the folder, in\n"
     "UTC, empty or null where not known).",
     2,
     {"--sort"},
     {"--depth", "--format"},
     {},
     RunDu,
     1,
     "vellumdex-cli du photos.bup Holiday --depth 1 --sort"},
    {"note",
     "CATALOGUE MIRROR [--note TEXT] [--location TEXT]",
     "Set the mirror's note and the place its drive is kept (such as \"blue box,\n"
     "shelf 3\"). An empty TEXT clears it. At least one option is needed.",
     2,
     {},
     {"--note", "--location"},
     {},
     RunNote,
     0,
     "vellumdex-cli note music.bup Holiday --location \"blue box, shelf 3\""},
};

void PrintIndented(std::ostream& stream, std::string_view text)
{
    while (!text.empty()) {
        // For "ab\ncd" the first round prints 2 characters and drops 3, the second prints 2 and
        // drops 2. The minimum matters there, as remove_prefix must not go past the end.
        const size_t stop = std::min(text.find('\n'), text.size());
        stream << "      " << text.substr(0, stop) << '\n';
        text.remove_prefix(std::min(stop + 1, text.size()));
    }
}

void PrintUsage(std::ostream& stream)
{
    stream << "Usage: vellumdex-cli [--lang LANGUAGE] COMMAND [ARGUMENTS]\n"
              "       vellumdex-cli help [COMMAND] | COMMAND --help\n"
              "       vellumdex-cli --help | -h | --version\n"
              "\n"
              "Commands:\n";
    // The list of commands comes from the table. The formats and exit statuses below it are
    // written out by hand and have to be kept in step with ParseOutputFormat and ExitCode.
    for (const Subcommand& command : kSubcommands) {
        stream << "  " << command.name << ' ' << command.arguments << '\n';
        PrintIndented(stream, command.summary);
    }
    stream << "\n"
              "--format text|tsv|json: text (the default) is the layout above, with\n"
              "control characters in names shown as \"?\"; tsv a header line and\n"
              "tab-separated values with tabs, line breaks and backslashes written as\n"
              "\\t, \\n and \\\\; json one array of objects (for stats one object), UTF-8.\n"
              "Modification times are in UTC, such as 2026-12-16T09:10:28Z, empty in tsv\n"
              "and null in json where the catalogue's store holds none.\n"
              "For example: search music.bup mp3 --format json\n"
              "\n"
              "--lang LANGUAGE takes the messages from language/LANGUAGE.lng in the\n"
              "program folder (such as English or Svenska); without it, from the language\n"
              "chosen in the window program's settings.\n"
              "\n"
              "Options take their value as --option VALUE or --option=VALUE. Paths are\n"
              "used as given. Mirror names, patterns and paths inside catalogues are typed\n"
              "and shown in UTF-8; catalogues store them in Windows-1252.\n"
              "\n"
              "Exit status:\n"
              "  0    done\n"
              "  1    refused or failed; the reason is on stderr\n"
              "  2    a usage error: an unknown command or option, a missing operand\n"
              "  3    scan or update: done, but folders or files that could not be read\n"
              "       were skipped (named on stderr)\n"
              "  128+N  stopped by signal N (a change under way is undone or finished)\n";
}

// One command's help: its usage line, what it does with its options, and
// an example.
void PrintCommandHelp(std::ostream& stream, const Subcommand& command)
{
    stream << "Usage: vellumdex-cli " << command.name << ' ' << command.arguments << "\n\n";
    PrintIndented(stream, command.summary);
    // A command without flags and options gets no such line; options are marked with VALUE to set
    // them apart from flags.
    if (!command.flags.empty() || !command.options.empty()) {
        stream << "\nOptions:";
        for (std::string_view flag : command.flags)
            stream << ' ' << flag;
        for (std::string_view option : command.options)
            stream << ' ' << option << " VALUE";
        stream << '\n';
    }
    stream << "\nExample:\n      " << command.example << '\n';
}

int UsageError(std::ostream& err, const std::string& message)
{
    // Adds the line ends itself; messages come without one. The code is returned so that callers
    // can end with this call.
    err << kPrefix << message << "\nTry 'vellumdex-cli --help'.\n";
    return kUsageError;
}

bool Listed(const std::vector<std::string_view>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

const Subcommand* FindSubcommand(std::string_view name)
{
    // The name must fit exactly, case included. The pointer leads into the constant table and
    // stays valid for as long as the program runs.
    for (const Subcommand& command : kSubcommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace

int ExitCodeAfterSignals(int code, std::ostream& err)
{
    // 0 stands for no signal, and the command's own code is then passed on unchanged.
    const int signalNumber = InterruptSignal();
    if (signalNumber == 0)
        return code;
    // A script must not take an interrupted run for a plain success.
    if (code == kDone || code == kPartialScan)
        err << kPrefix << InterruptReason()
            << " after the change could no longer be undone; it was finished.\n";
    // The signal wins over the command's code: an interrupt from the keyboard, signal 2, gives
    // 130. A refused command has already printed its reason, so it gets no further line here.
    return 128 + signalNumber;
}

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err,
           const std::string& rememberedLanguage, bool outIsTerminal, bool errIsTerminal)
{
    // Lives until the other overload returns, which is as long as the Invocation refers to it.
    const QtDriveList drives;
    return RunCli(std::move(args), out, err, rememberedLanguage, drives, outIsTerminal, errIsTerminal);
}

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err,
           const std::string& rememberedLanguage, const DriveList& drives, bool outIsTerminal,
           bool errIsTerminal)
{
    // "--lang NAME" may stand anywhere; it picks the language of the messages.
    std::string language = rememberedLanguage;
    std::optional<std::string> namedLanguage;
    // Taken out ahead of the rest so that the command is found at index 0 even after "--lang
    // Svenska". The last one given wins.
    for (size_t i = 0; i < args.size(); ++i) {
        // What follows "--" is operands, so a "--lang" there stays in place.
        if (args[i] == "--")
            break;
        if (args[i].rfind("--lang=", 0) == 0) {
            // "--lang=" has 7 characters; "--lang=Svenska" leaves "Svenska".
            namedLanguage = args[i].substr(7);
            args.erase(args.begin() + long(i--));
        } else if (args[i] == "--lang") {
            if (i + 1 == args.size())
                return UsageError(err, "option \"--lang\" needs a value");
            namedLanguage = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            // Steps back because the next argument has moved into this place. At index 0 the
            // unsigned number wraps round, and the loop's increment brings it back to 0.
            --i;
        }
    }
    if (namedLanguage) {
        // A language remembered by the window program falls back to English
        // quietly, as there; one typed here that is not there is a mistake.
        if (!HasLanguageFile(ProgramFolder(), *namedLanguage)) {
            // The message names the languages that are there, so the user can correct the name
            // without looking into the program folder.
            std::string available;
            for (const std::string& name : AvailableLanguages(ProgramFolder()))
                available += (available.empty() ? "" : ", ") + name;
            return UsageError(err,
                              "no language \"" + WithoutControls(*namedLanguage) +
                                  "\"; the languages are: " + available);
        }
        language = *namedLanguage;
    }
    if (args.empty())
        return UsageError(err, "no command given");
    // Only the first argument is tested here; after a command's name, "--help" is met in the
    // parsing loop and prints that command's help.
    if (args[0] == "--help" || args[0] == "-h") {
        PrintUsage(out);
        return kDone;
    }
    if (args[0] == "--version") {
        out << VersionText("vellumdex-cli");
        return kDone;
    }
    if (args[0] == "help") {
        if (args.size() == 1) {
            PrintUsage(out);
            return kDone;
        }
        // A null pointer covers both a wrong count and an unknown name; the message below tells
        // them apart by the count.
        const Subcommand* asked = args.size() == 2 ? FindSubcommand(args[1]) : nullptr;
        if (!asked)
            return UsageError(err,
                              args.size() == 2 ? "unknown command \"" + WithoutControls(args[1]) + "\""
                                               : "help takes one command");
        PrintCommandHelp(out, *asked);
        return kDone;
    }
    const Subcommand* command = FindSubcommand(args[0]);
    if (!command)
        return UsageError(err, "unknown command \"" + WithoutControls(args[0]) + "\"");

    const TextTable texts = LoadCliTexts(ProgramFolder(), language, FallbackTexts());
    // Filled by position: three empty lists, then the members in the order of their declaration.
    // format keeps its default until the options have been read.
    Invocation call{{}, {}, {}, out, err, texts, drives, outIsTerminal, errIsTerminal};
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are operands. Something longer that begins with "-" is
        // taken as one just after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            call.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Answers as soon as it is met, so help is printed even when operands are missing.
        if (arg == "--help" || arg == "-h") {
            PrintCommandHelp(out, *command);
            return kDone;
        }
        if (Listed(command->flags, arg)) {
            call.flags.push_back(arg);
            continue;
        }
        // "--option VALUE" or "--option=VALUE".
        const size_t equals = arg.find('=');
        // Cut at the first "=", so "--name=a=b" gives "a=b" to "--name". Without a "=" the whole
        // argument is the option's name.
        const std::string option = arg.substr(0, equals);
        if (!Listed(command->options, option))
            return UsageError(
                err, "unknown option \"" + WithoutControls(arg) + "\" for " + std::string(command->name));
        // In the separate form the next argument is taken as the value whatever it looks like, so
        // "--note -x" sets the note "-x". The joined form also allows an empty value.
        if (equals != std::string::npos)
            call.options.emplace_back(option, arg.substr(equals + 1));
        else if (i + 1 < args.size())
            call.options.emplace_back(option, args[++i]);
        else
            return UsageError(err, "option \"" + option + "\" needs a value");
    }
    // Tested after the loop, since operands and options may be mixed in any order.
    if (call.operands.size() < command->operandCount ||
        call.operands.size() > command->operandCount + command->optionalOperands)
        return UsageError(err, std::string(command->name) + " takes " + std::string(command->arguments));
    // An empty value counts as given here; commands that cannot use one refuse it themselves, as
    // RunExport does.
    for (std::string_view option : command->required)
        if (!call.value(option))
            return UsageError(err, std::string(command->name) + " needs " + std::string(option));
    // Checked before the command starts, so a misspelt format is refused before a catalogue is
    // read or changed.
    if (std::optional<std::string> format = call.value("--format")) {
        const std::optional<OutputFormat> known = ParseOutputFormat(*format);
        if (!known)
            return UsageError(err, "--format takes text, tsv or json, not \"" + *format + "\"");
        call.format = *known;
    }
    return command->run(call);
}

}  // namespace vdx
