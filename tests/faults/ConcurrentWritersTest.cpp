// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Two programs change one catalogue at once. The first holds its change
// open (its first write waits); the second waits for it up to its lock wait
// and is then refused, or runs after it on the content the first one made.
// A reader meanwhile is not held up and sees the old catalogue whole.

#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "faults/ChildProcess.h"
#include "io/LineReader.h"
#include "io/WriteHooks.h"
#include "scan/MirrorInsertion.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vdx {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::ChildEnd;
using testing::NamesIn;

const std::string kSectionA = "<A>\r\n:\\a\\one.txt/1\r\n:\\a\\two.txt/22\r\n";
const std::string kSectionB = "<B>\r\n:\\b\\three.txt/333\r\n";
const std::string kSectionC = "<C>\r\n:\\c\\four.txt/4444\r\n:\\c\\five.txt/55555\r\n";
const std::string kSectionNew = "<New>\r\n:\\new\\six.txt/6\r\n";
const std::string kMagic = "/vdx11/\r\n";
const std::string kEnd = "</end of file/>\r\n";

const std::string kOld = kMagic + kSectionA + kSectionB + kSectionC + kEnd;
const std::string kWithoutA = kMagic + kSectionB + kSectionC + kEnd;

// Waits until file exists; false after a minute (something hangs).
bool AwaitFile(const std::filesystem::path& file)
{
    for (int i = 0; i < 6000; ++i) {
        if (std::filesystem::exists(file))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class ConcurrentWritersTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_shelf = m_dir / "shelf";
        m_work = m_dir / "work";
        m_catalogue = m_shelf / "disks.bup";
        m_holding = m_dir / "first-change-holds";
        m_letGo = m_dir / "first-change-may-go-on";
        std::filesystem::create_directories(m_shelf);
        std::filesystem::create_directories(m_work);
        WriteFile(m_dir / "new-lines.txt", ":\\new\\six.txt/6\r\n");
    }

    ChangeSettings settings(std::chrono::milliseconds lockWait) const
    {
        ChangeSettings settings;
        settings.lockWait = lockWait;
        settings.workFolder = m_work;
        return settings;
    }

    // The first program: removes "A", and its first write holds until the
    // test lets it go, so the change stays open (the lock held) meanwhile.
    std::unique_ptr<Child> startSlowRemovalOfA()
    {
        return std::make_unique<Child>([this](std::string& report) {
            bool first = true;
            SetWriteHook([&first, this](const char*) {
                if (!first)
                    return;
                first = false;
                WriteFile(m_holding, "");
                AwaitFile(m_letGo);
            });
            MaybeError error = RemoveMirror(m_catalogue, "A", settings(2000ms));
            SetWriteHook({});
            report = error ? error->message : std::string();
            return error ? 1 : 0;
        });
    }

    std::filesystem::path m_shelf, m_work, m_catalogue;
    std::filesystem::path m_holding;  // the first change has the catalogue
    std::filesystem::path m_letGo;  // the first change may go on
};

struct SecondChange {
    const char* what;
    std::chrono::milliseconds lockWait;
    // The second program's change.
    std::function<MaybeError(const std::filesystem::path& catalogue, const std::filesystem::path& lines,
                             const ChangeSettings& settings)>
        run;
    bool refused;
    std::string finalContent;
};

MaybeError RemoveB(const std::filesystem::path& catalogue, const std::filesystem::path&,
                   const ChangeSettings& settings)
{
    return RemoveMirror(catalogue, "B", settings);
}

MaybeError InsertNew(const std::filesystem::path& catalogue, const std::filesystem::path& lines,
                     const ChangeSettings& settings)
{
    LineReader reader;
    if (MaybeError error = reader.open(lines))
        return error;
    return InsertMirror(catalogue, reader, "New", settings);
}

TEST_F(ConcurrentWritersTest, ASecondChangeIsRefusedOrRunsAfterTheFirstAndNothingIsLost)
{
    const SecondChange cases[] = {
        {"a short wait: the removal of B is refused", 200ms, RemoveB, true, kWithoutA},
        {"a short wait: the insertion is refused", 200ms, InsertNew, true, kWithoutA},
        // Long enough that only a hang reaches it, however busy the machine.
        {"a long wait: the removal of B runs after", 120000ms, RemoveB, false, kMagic + kSectionC + kEnd},
        {"a long wait: the insertion runs after", 120000ms, InsertNew, false,
         kMagic + kSectionNew + kSectionB + kSectionC + kEnd},
    };
    for (const SecondChange& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(m_catalogue, kOld);
        std::filesystem::remove(m_holding);
        std::filesystem::remove(m_letGo);

        std::unique_ptr<Child> first = startSlowRemovalOfA();
        ASSERT_TRUE(first->started());
        ASSERT_TRUE(AwaitFile(m_holding)) << "the first change never wrote";

        // A reader is not held up by the change and sees the old list whole.
        const OpenedCatalogue opened = ReadMirrorNames(m_catalogue);
        EXPECT_EQ(opened.outcome, OpenedCatalogue::Outcome::Opened) << opened.error.message;
        EXPECT_EQ(opened.mirrorNames, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(ReadFile(m_catalogue), kOld);
        EXPECT_TRUE(first->running()) << "the first change ended while it should hold";

        Child second([&](std::string& report) {
            MaybeError error = c.run(m_catalogue, m_dir / "new-lines.txt", settings(c.lockWait));
            report = error ? error->message : std::string();
            return error ? 1 : 0;
        });
        ASSERT_TRUE(second.started());
        ChildEnd secondEnd;
        if (c.refused) {
            // Refused while the first change still holds the catalogue.
            secondEnd = second.wait();
            WriteFile(m_letGo, "");
        } else {
            // Time for the second change to reach its wait; it gets its turn
            // either way.
            std::this_thread::sleep_for(300ms);
            WriteFile(m_letGo, "");
            secondEnd = second.wait();
        }
        const ChildEnd firstEnd = first->wait();

        EXPECT_TRUE(firstEnd.exited(0)) << firstEnd.describe();
        if (c.refused) {
            EXPECT_TRUE(secondEnd.exited(1)) << secondEnd.describe();
            EXPECT_NE(secondEnd.report.find("being changed by another program"), std::string::npos)
                << secondEnd.report;
            EXPECT_NE(secondEnd.report.find(m_catalogue.string()), std::string::npos) << secondEnd.report;
        } else {
            EXPECT_TRUE(secondEnd.exited(0)) << secondEnd.describe();
        }
        EXPECT_EQ(ReadFile(m_catalogue), c.finalContent);
        EXPECT_EQ(NamesIn(m_shelf), std::vector<std::string>{"disks.bup"});
        EXPECT_EQ(NamesIn(m_work), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vdx
