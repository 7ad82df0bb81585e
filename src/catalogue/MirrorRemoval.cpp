#include "catalogue/MirrorRemoval.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueRewrite.h"
#include "text/LineBlock.h"

#include <vector>

namespace vdx {

namespace {

// The removal's rule for one line, with the keep flag it carries.
// Returns whether the line is written.
bool Written(std::string_view line, std::string_view header, bool& keep)
{
    if (line == header) {
        keep = false;
        return false;
    }
    if (PassesWholeLineTest(line)) {  // the end line passes too, and is kept
        keep = true;
        return true;
    }
    return line == kMagicLine || keep;
}

// Plans the removal while the backup copy is made. Most lines of a
// catalogue come out as they went in: whole runs of CR LF lines that stay
// are copied from the backup copy as they are (the run at the start stays
// in place), and only from the first line that would come out differently
// (a CR-only or unterminated line that stays) is the rest rewritten line by
// line. Only lines that begin with "<" or "/" can change the keep flag or
// stay while it is clear, so the others are checked a block at a time.
class RemovalPlan final : public RewritePlan {
public:
    RemovalPlan(std::string_view mirrorName, bool onlyIfListed)
        : m_header(HeaderOf(mirrorName)), m_onlyIfListed(onlyIfListed)
    {
    }

    void scan(std::string_view block, uint64_t offset) override
    {
        m_scannedTo = offset + block.size();
        size_t pos = 0;
        while (pos < block.size()) {
            const size_t next = NextLineBeginningWith(block, pos, '<');
            if (m_planning)
                planRun(block, offset, pos, next);
            if (next == block.size())
                return;
            const size_t end = LineEndIn(block, next);
            const std::string_view line = block.substr(next, end - next);
            if (line == kEndLine)
                m_endLineSeen = true;
            if (line == m_header && !m_endLineSeen)
                m_listed = true;
            if (m_planning) {
                const bool wasKept = m_keep;
                const bool crLf = end + 1 < block.size() && block[end + 1] == '\n';
                if (!Written(line, m_header, m_keep)) {
                    closeRun(offset + next);
                } else if (!crLf) {
                    stopPlanning(offset + next, wasKept);
                } else {
                    openRun(offset + next);
                }
            }
            pos = NextLineStart(block, end);
        }
    }

    bool rewrite() const override { return m_listed || !m_onlyIfListed; }

    uint64_t unchangedPrefix() const override
    {
        return !m_runs.empty() && m_runs.front().begin == 0 ? finalEnd(0) : 0;
    }

    MaybeError write(const std::filesystem::path& backup, LineWriter& out) override
    {
        for (size_t i = unchangedPrefix() > 0 ? 1 : 0; i < m_runs.size(); ++i)
            out.copyFrom(backup, m_runs[i].begin, finalEnd(i) - m_runs[i].begin);
        if (!m_planning) {
            LineReader rest;
            if (MaybeError error = rest.open(backup, m_rewriteFrom))
                return error;
            bool keep = m_keepAtRewrite;
            std::string_view line;
            while (rest.next(line))
                if (Written(line, m_header, keep))
                    out.writeLine(line);
            return rest.error();
        }
        return std::nullopt;
    }

private:
    struct Run {
        uint64_t begin;
        uint64_t end;  // UINT64_MAX while open
    };

    // The lines [from, to) of a block, none beginning with "<": they stay
    // while the flag is set, and otherwise only magic lines stay.
    void planRun(std::string_view block, uint64_t offset, size_t from, size_t to)
    {
        if (m_keep) {
            const size_t lone = FirstLoneCr(block, from, to);
            if (lone < to) {
                stopPlanning(offset + LineStartOf(block, from, lone), true);
            } else if (to == block.size() && !EndsWithTerminator(block)) {
                // The file's last line has no terminator (a lone LF is
                // none) and gets one.
                stopPlanning(offset + LineStartOf(block, from, block.size()), true);
            }
            return;
        }
        for (size_t at = from; (at = NextLineBeginningWith(block, at, '/')) < to;) {
            const size_t end = LineEndIn(block, at);
            if (block.substr(at, end - at) == kMagicLine) {
                if (end + 1 >= block.size() || block[end + 1] != '\n') {
                    stopPlanning(offset + at, false);
                    return;
                }
                openRun(offset + at);
                closeRun(offset + end + 2);
            }
            at = NextLineStart(block, end);
        }
    }

    void openRun(uint64_t at)
    {
        if (!m_runs.empty() && (m_runs.back().end == kOpen || m_runs.back().end == at)) {
            m_runs.back().end = kOpen;  // goes on, or joins the run before
            return;
        }
        m_runs.push_back({at, kOpen});
    }
    void closeRun(uint64_t at)
    {
        if (!m_runs.empty() && m_runs.back().end == kOpen)
            m_runs.back().end = at;
    }
    void stopPlanning(uint64_t at, bool keep)
    {
        closeRun(at);
        m_planning = false;
        m_rewriteFrom = at;
        m_keepAtRewrite = keep;
    }
    // A run still open when the scan ended runs to the end of the file,
    // which is where the line-by-line part would begin.
    uint64_t finalEnd(size_t run) const
    {
        return m_runs[run].end != kOpen ? m_runs[run].end : m_scannedTo;
    }

    static constexpr uint64_t kOpen = UINT64_MAX;

    const std::string m_header;
    const bool m_onlyIfListed;
    bool m_keep = false;
    bool m_listed = false;  // a header of the name before the end line, as Open would list it
    bool m_endLineSeen = false;
    bool m_planning = true;
    std::vector<Run> m_runs;
    uint64_t m_rewriteFrom = 0;
    bool m_keepAtRewrite = false;
    uint64_t m_scannedTo = 0;  // the size of the old content, once scanned
};

} // namespace

MaybeError RemoveMirror(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                        std::string_view mirrorName)
{
    RemovalPlan plan(mirrorName, false);
    Expected<bool> removed = RewriteThroughBackup(catalogue, backupFolder, plan);
    return removed ? MaybeError() : MaybeError(removed.error());
}

Expected<bool> RemoveListedMirror(const std::filesystem::path& catalogue,
                                  const std::filesystem::path& backupFolder, std::string_view mirrorName)
{
    RemovalPlan plan(mirrorName, true);
    return RewriteThroughBackup(catalogue, backupFolder, plan);
}

} // namespace vdx
