#pragma once

#include "scan/DirExplorer.h"
#include "scan/FilePattern.h"
#include "text/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vdx {

// Rewrites the catalogue through a backup copy in backupFolder as: the magic
// line, "<" & name & ">", every line of the scratch file, then every line of
// the old catalogue but its first. On any failure the catalogue keeps its
// old content.
MaybeError InsertMirror(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                        const std::filesystem::path& scratchFile, std::string_view mirrorName);

struct ScanRequest {
    std::filesystem::path catalogue;
    std::filesystem::path root;          // walked as the drive root
    std::string mirrorName;              // code-page bytes, already accepted
    FilePattern pattern;
    std::filesystem::path workFolder;    // scratch file and backup copy
    ScanProgress progress;
};

// The two steps of a scan, so a failure can say which one broke off.
enum class ScanStep {
    Walk,       // the scratch file and the walk; the catalogue is not touched
    Insertion,  // the rewrite of the catalogue, which keeps its old content
};

// The file work of a scan: walks the root into a scratch file "tfile" in the
// work folder, inserts the new mirror first in the catalogue and deletes the
// scratch file, also when something fails. A failure before the insertion
// leaves the catalogue untouched. On failure, failedStep (when given) tells
// which step it was.
Expected<ScanCounts> ScanIntoCatalogue(const ScanRequest& request, ScanStep* failedStep = nullptr);

} // namespace vdx
