// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another program deletes, replaces or rewrites the catalogue while a
// search reads it (the search lets the event queue run at each header).

#include "catalogue/CatalogueTestFiles.h"
#include "search/SearchCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdx {
namespace {

class ConcurrentChangeTest : public TempFolderTest {};

// A search reads the file it opened: one deleted or renamed over meanwhile
// is searched whole as it was; one rewritten in place gives a message
// instead of a result that may mix old and new lines.
TEST_F(ConcurrentChangeTest, ASearchReadsTheFileItOpenedOrSaysItChanged)
{
    const std::filesystem::path catalogue = m_dir / "disks.bup";
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool reported;
    } const cases[] = {
        {"deleted", [&] { std::filesystem::remove(catalogue); }, false},
        {"replaced by another file",
         [&] {
             WriteFile(m_dir / "other.bup", kEmptyCatalogue);
             std::filesystem::rename(m_dir / "other.bup", catalogue);
         },
         false},
        {"rewritten in place", [&] { WriteFile(catalogue, kEmptyCatalogue); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(catalogue, kWorkedExample);
        int headers = 0;
        SearchHooks hooks;
        hooks.letEventQueueRun = [&] {
            if (++headers == 1)
                c.meanwhile();
            return true;
        };
        SearchHits hits;
        Expected<bool> searched = SearchCatalogue(catalogue, "*.*", hooks, hits);
        if (c.reported) {
            ASSERT_FALSE(searched);
            EXPECT_NE(searched.error().message.find("\"" + catalogue.string() + "\": the file changed while"),
                      std::string::npos)
                << searched.error().message;
        } else {
            ASSERT_TRUE(searched) << searched.error().message;
            EXPECT_EQ(hits.size(), 4u);
        }
    }
}

}  // namespace
}  // namespace vdx
