// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A full disk and a read-only disk under every command that writes: each
// ends with a message that names the file and the reason, leaves the
// catalogue and any earlier target byte for byte as they were, and leaves
// no scratch file, backup copy or partial file behind.

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/FileSizeLimit.h"
#include "catalogue/MirrorRemoval.h"
#include "convert/LegacyConverter.h"
#include "reports/HtmlListExport.h"
#include "scan/MirrorInsertion.h"
#include "support/SmallDisk.h"
#include "support/StoreFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vdx {
namespace {

using testing::FileSizeLimit;
using testing::FillDisk;
using testing::NamesIn;
using testing::SmallDisk;

enum class Medium { SizeLimit, FullDisk, ReadOnlyDisk };

// Where one case's files live: the disk that fails, the folder of the
// scratch file and the backup copies, and a folder that never fails.
struct Places {
    std::filesystem::path disk;
    std::filesystem::path work;
    std::filesystem::path outside;
};

struct DiskCase {
    const char* what;
    rlim_t sizeLimit;  // file size from which writes fail, for Medium::SizeLimit
    bool workOnDisk;  // the scratch file and the backup copy go to the failing disk
    std::function<MaybeError(const Places&)> run;
};

MaybeError ErrorOf(const Expected<ScanResult>& result)
{
    if (result)
        return std::nullopt;
    return result.error();
}

const DiskCase kCases[] = {
    {"insertion: the new catalogue does not fit", 48 * 1024, false,
     [](const Places& at) {
         return ErrorOf(ScanIntoCatalogue(
             {at.disk / "disks.bup", at.outside / "drive", "New", FilePattern(), at.work, {}}));
     }},
    {"insertion: the scan's scratch file does not fit", 4 * 1024, true,
     [](const Places& at) {
         return ErrorOf(ScanIntoCatalogue(
             {at.disk / "disks.bup", at.outside / "drive", "New", FilePattern(), at.work, {}}));
     }},
    {"removal in place: the backup copy does not fit", 32 * 1024, true,
     [](const Places& at) {
         // A second name makes the removal rewrite the file in place.
         std::error_code ignored;
         std::filesystem::create_hard_link(at.disk / "disks.bup", at.disk / "second.bup", ignored);
         ChangeSettings settings;
         settings.workFolder = at.work;
         MaybeError error = RemoveMirror(at.disk / "disks.bup", "Old", settings);
         std::filesystem::remove(at.disk / "second.bup", ignored);
         return error;
     }},
    {"removal: the new catalogue does not fit", 32 * 1024, false,
     [](const Places& at) {
         ChangeSettings settings;
         settings.workFolder = at.work;
         return RemoveMirror(at.disk / "disks.bup", "None", settings);
     }},
    {"New over the catalogue", 16, false,
     [](const Places& at) { return CreateEmptyCatalogue(at.disk / "disks.bup"); }},
    {"New under a new name", 16, false,
     [](const Places& at) { return CreateEmptyCatalogue(at.disk / "fresh.bup"); }},
    {"list export over an earlier list", 100, false,
     [](const Places& at) {
         HtmlListRequest request;
         request.catalogue = at.disk / "disks.bup";
         request.filters = {":\\*"};
         request.templates = HtmlListTemplates::FromText("<html>[LISTINPUT]</html>", "{|}file{|}");
         request.target = at.disk / "list.htm";
         return ExportHtmlList(request, {});
     }},
    {"conversion", 100, false,
     [](const Places& at) {
         return ConvertLegacyCatalogue(at.outside / "old.bup", at.disk / "converted.bup",
                                       LegacyGeneration::Second);
     }},
};

// About 40 KB, so a copy or a grown version fills the small disk.
std::string LargeCatalogue()
{
    std::string content = "/vdx11/\r\n<Old>\r\n";
    for (int i = 0; content.size() < 40000; ++i)
        content += ":\\old\\file" + std::to_string(i) + ".txt/12345\r\n";
    return content + "</end of file/>\r\n";
}

class DiskFaultTest : public TempFolderTest, public ::testing::WithParamInterface<Medium> {
protected:
    // Lays out one case's files; false (with a skip) when the disk cannot be made.
    bool prepare(const DiskCase& c, const std::filesystem::path& folder, SmallDisk& disk, Places& at)
    {
        at = {folder / "disk", folder / "work", folder / "outside"};
        std::filesystem::create_directories(at.disk);
        if (GetParam() != Medium::SizeLimit) {
            if (std::string why = disk.mount(at.disk, 48 * 1024); !why.empty()) {
                m_skipReason = why;
                return false;
            }
        }
        if (c.workOnDisk)
            at.work = at.disk / "work";
        std::filesystem::create_directories(at.work);
        std::filesystem::create_directories(at.outside / "drive");
        for (int i = 0; i < 40; ++i)  // about 10 KB of entry lines
            WriteFile(at.outside / "drive" / (std::to_string(i) + std::string(230, 'n') + ".dat"), "x");
        WriteFile(at.outside / "old.bup",
                  "/qt2/\r\n<Legacy>\r\n:\\a.txt\r\n:\\b.txt\r\n:\\c.txt\r\n:\\d.txt\r\n"
                  ":\\e.txt\r\n:\\f.txt\r\n:\\g.txt\r\n</end of file/>\r\n");
        WriteFile(at.disk / "disks.bup", m_catalogue);
        WriteFile(at.disk / "list.htm", "an earlier list\r\n");
        if (GetParam() == Medium::FullDisk && (c.workOnDisk || c.sizeLimit < 1024))
            FillDisk(at.disk);
        if (GetParam() == Medium::ReadOnlyDisk)
            disk.remountReadOnly();
        return true;
    }

    const char* reason() const
    {
        switch (GetParam()) {
        case Medium::SizeLimit:
            return "File too large";
        case Medium::FullDisk:
            return "No space left on device";
        case Medium::ReadOnlyDisk:
            return "Read-only file system";
        }
        return "";
    }

    const std::string m_catalogue = LargeCatalogue();
    std::string m_skipReason;
};

TEST_P(DiskFaultTest, EndsWithAMessageAndLosesNothing)
{
    int number = 0;
    for (const DiskCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk;
        Places at;
        if (!prepare(c, m_dir / std::to_string(++number), disk, at))
            GTEST_SKIP() << m_skipReason;
        const std::vector<std::string> onDisk = NamesIn(at.disk);

        MaybeError error;
        if (GetParam() == Medium::SizeLimit) {
            FileSizeLimit limit(c.sizeLimit);
            error = c.run(at);
        } else {
            error = c.run(at);
        }

        ASSERT_TRUE(error);
        // The store says a full disk its own way.
        const bool storeFull = GetParam() == Medium::FullDisk &&
            error->message.find("disks.bup.db\": database or disk is full") != std::string::npos;
        EXPECT_TRUE(error->message.find(reason()) != std::string::npos || storeFull) << error->message;
        EXPECT_NE(error->message.find("\"" + at.disk.string()), std::string::npos) << error->message;
        EXPECT_EQ(ReadFile(at.disk / "disks.bup"), m_catalogue);
        EXPECT_EQ(ReadFile(at.disk / "list.htm"), "an earlier list\r\n");
        // A scan makes its store before the catalogue: it may stay, empty.
        std::vector<std::string> left = NamesIn(at.disk);
        const auto store = std::find(left.begin(), left.end(), "disks.bup.db");
        if (store != left.end()) {
            EXPECT_TRUE(std::filesystem::file_size(at.disk / *store) == 0 ||
                        testing::StoreRows(at.disk / "disks.bup", "sections") == 0);
            left.erase(store);
        }
        EXPECT_EQ(left, onDisk);
        if (!c.workOnDisk) {
            EXPECT_TRUE(NamesIn(at.work).empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Media, DiskFaultTest,
                         ::testing::Values(Medium::SizeLimit, Medium::FullDisk, Medium::ReadOnlyDisk),
                         [](const ::testing::TestParamInfo<Medium>& info) {
                             switch (info.param) {
                             case Medium::SizeLimit:
                                 return "FileSizeLimit";
                             case Medium::FullDisk:
                                 return "FullTmpfs";
                             case Medium::ReadOnlyDisk:
                                 return "ReadOnlyTmpfs";
                             }
                             return "";
                         });

}  // namespace
}  // namespace vdx
