#include "catalogue/MirrorRemoval.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueRewrite.h"

namespace vdx {

MaybeError RemoveMirror(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                        std::string_view mirrorName)
{
    return RewriteThroughBackup(catalogue, backupFolder, [mirrorName](LineReader& backupCopy, LineWriter& out) {
        bool keep = false;
        std::string_view line;
        while (backupCopy.next(line)) {
            if (PassesExactTest(line, mirrorName)) {
                keep = false;
            } else if (PassesWholeLineTest(line)) {  // the end line passes too, and is kept
                out.writeLine(line);
                keep = true;
            } else if (line == kMagicLine || keep) {
                out.writeLine(line);
            }
        }
    });
}

} // namespace vdx
