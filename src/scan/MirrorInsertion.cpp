#include "scan/MirrorInsertion.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueRewrite.h"
#include "text/LineReader.h"
#include "text/LineWriter.h"

#include <sys/stat.h>

namespace vdx {

namespace {

// Deletes the scratch file however the scan ends.
class ScratchFile {
public:
    explicit ScratchFile(std::filesystem::path path) : m_path(std::move(path)) {}
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

MaybeError InsertMirror(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                        const std::filesystem::path& scratchFile, std::string_view mirrorName)
{
    // Opened before the rewrite, so a scratch file that cannot be read
    // leaves the catalogue as it was.
    LineReader scratch;
    if (MaybeError error = scratch.open(scratchFile))
        return error;
    return RewriteThroughBackup(catalogue, backupFolder, [&](LineReader& backupCopy, LineWriter& out) {
        out.writeLine(kMagicLine);
        out.writeLine(HeaderOf(mirrorName));
        std::string_view line;
        while (scratch.next(line))
            out.writeLine(line);
        if (scratch.error())
            throw *scratch.error();
        if (backupCopy.next(line)) {  // the old magic line, not examined
            while (backupCopy.next(line))
                out.writeLine(line);
        }
    });
}

Expected<ScanCounts> ScanIntoCatalogue(const ScanRequest& request, ScanStep* failedStep)
{
    ScanStep ignored;
    ScanStep& step = failedStep ? *failedStep : ignored;
    step = ScanStep::Walk;
    // Reserved, not replaced: two scans at once must not share a scratch file.
    Expected<std::filesystem::path> reserved = ReserveBackupName(request.workFolder, "tfile");
    if (!reserved)
        return reserved.error();
    ScratchFile scratchFile(*reserved);

    LineWriter scratch;
    if (MaybeError error = scratch.open(scratchFile.path()))
        return *error;
    ExploreOptions options{request.pattern, request.progress, IdentityOf(scratchFile.path())};
    Expected<ScanCounts> counts = DirExplorer(request.root, scratch, options);
    MaybeError closeError = scratch.close();
    if (!counts)
        return counts;
    if (closeError)
        return *closeError;
    step = ScanStep::Insertion;
    if (MaybeError error = InsertMirror(request.catalogue, request.workFolder, scratchFile.path(),
                                        request.mirrorName))
        return *error;
    return counts;
}

} // namespace vdx
