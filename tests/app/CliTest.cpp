/*
 * Runs the command line program inside the test process through RunCli and checks its exit code
 * and what it writes to each of the two streams. Exit code 0 means success, 1 a command that was
 * understood but refused, and 2 a wrong command line. Tests that touch files work in the temporary
 * folder of TempFolderTest, and read created catalogues back to compare their bytes.
 */
#include "app/Cli.h"

#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vdx {
namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Each call has fresh streams, so the text in the result comes from this run alone.
CliRun Invoke(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int exitCode = RunCli(args, out, err);
    return {exitCode, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Cli, HelpAndVersion)
{
    for (const char* help : {"--help", "-h"}) {
        CliRun run = Invoke({help});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.out, "new PATH [--force]")) << run.out;
        EXPECT_TRUE(Contains(run.out, "mirrors CATALOGUE")) << run.out;
        EXPECT_EQ(run.err, "");
    }
    CliRun version = Invoke({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The literals join at compile time, so VELLUMDEX_VERSION has to be a string literal itself.
    EXPECT_EQ(version.out, "vellumdex-cli " VELLUMDEX_VERSION "\n");
}

TEST(Cli, UsageErrorsExitWith2AndShowTheUsage)
{
    // In order: no command, an unknown command, an unknown option, a missing path, one path too
    // many, a misspelt option, a missing catalogue, and an option that "mirrors" doesn't take.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"--frobnicate"},
        {"new"},
        {"new", "a", "b"},
        {"new", "a", "--forse"},
        {"mirrors"},
        {"mirrors", "a.bup", "--force"},
    };
    for (const std::vector<std::string>& args : cases) {
        CliRun run = Invoke(args);
        // The first case has no arguments, so args[0] may not be read for it.
        std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_TRUE(Contains(run.err, "Usage: vellumdex-cli")) << shown;
        EXPECT_EQ(run.out, "") << shown;
    }
}

class CliFileTest : public TempFolderTest {
protected:
    std::string At(const std::string& name) const { return (m_dir / name).string(); }
};

TEST_F(CliFileTest, NewAppliesTheNameRuleAndPrintsThePath)
{
    // The suffix is left off only where the name already ends in lower case ".bup"; "disks.BUP"
    // therefore becomes "disks.BUP.bup".
    const std::pair<std::string, std::string> cases[] = {
        {"disks", "disks.bup"},
        {"disks.bup", "disks.bup"},
        {"disks.BUP", "disks.BUP.bup"},
    };
    for (const auto& [given, created] : cases) {
        // The first two cases create the same disks.bup, and without this the second would be
        // refused as already existing. Removing a file that isn't there is no error.
        std::filesystem::remove(m_dir / created);
        CliRun run = Invoke({"new", At(given)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, At(created) + "\n");
        EXPECT_EQ(ReadFile(m_dir / created), kEmptyCatalogue) << created;
    }
}

TEST_F(CliFileTest, NewRefusesAnExistingFileUnlessForced)
{
    WriteFile(m_dir / "disks.bup", kWorkedExample);
    CliRun refused = Invoke({"new", At("disks")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "\"" + At("disks.bup") + "\" already exists; use --force to replace it\n");
    EXPECT_EQ(refused.out, "");
    // The old content must survive the refusal, not just the file name.
    EXPECT_EQ(ReadFile(m_dir / "disks.bup"), kWorkedExample);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"new", At("disks"), "--force"},
          std::vector<std::string>{"new", "--force", At("disks.bup")}}) {
        // The filled catalogue is put back in each round, so the second order of arguments also
        // has something to replace.
        WriteFile(m_dir / "disks.bup", kWorkedExample);
        CliRun forced = Invoke(args);
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_EQ(ReadFile(m_dir / "disks.bup"), kEmptyCatalogue);
    }
}

TEST_F(CliFileTest, NewThatCannotCreateTheFileIsRefused)
{
    // The parent folder is missing and isn't created. The message must name the path with its
    // ".bup" already added.
    CliRun run = Invoke({"new", At("missing folder/disks")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, At("missing folder/disks.bup"))) << run.err;
    EXPECT_TRUE(Contains(run.err, "No such file or directory")) << run.err;

    // An empty name is still an argument, so this is a refusal with code 1 and not a usage error
    // with code 2.
    CliRun empty = Invoke({"new", ""});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "The catalogue name is empty\n");
}

TEST_F(CliFileTest, MirrorsListsTheNamesSorted)
{
    // The names stand out of order, with a file entry between them and a name after the end line
    // that must not be listed. Sorting by bytes would put "apple" after "Music"; the expected
    // order ignores case first.
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<zebra>\r\n:\\a/1\r\n<Music>\r\n<Apple>\r\n<apple>\r\n<Holiday>\r\n"
              "</end of file/>\r\n<after the end>\r\n");
    CliRun run = Invoke({"mirrors", At("c.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Apple\napple\nHoliday\nMusic\nzebra\n");

    // A catalogue without mirrors is a success with no output, unlike the file of zero bytes in
    // the next test.
    WriteFile(m_dir / "new.bup", kEmptyCatalogue);
    CliRun empty = Invoke({"mirrors", At("new.bup")});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

TEST_F(CliFileTest, MirrorsRefusesWhatIsNoReadableCatalogue)
{
    // The first line must match in case as well, so "/VDX11/" is refused although a mirror name
    // follows it.
    WriteFile(m_dir / "upper.bup", "/VDX11/\r\n<a>\r\n");
    WriteFile(m_dir / "empty.bup", "");
    const std::pair<std::string, std::string> cases[] = {
        {"upper.bup", "is not a Vellumdex catalogue: its first line is not /vdx11/"},
        {"empty.bup", "is empty"},
        {"missing.bup", "No such file or directory"},
    };
    for (const auto& [name, reason] : cases) {
        CliRun run = Invoke({"mirrors", At(name)});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(Contains(run.err, At(name))) << run.err;
        EXPECT_TRUE(Contains(run.err, reason)) << run.err;
        EXPECT_EQ(run.out, "") << name;
    }
}

TEST_F(CliFileTest, NonAsciiNamesRoundTrip)
{
    const std::string name = "Skivor \xC3\xA5\xC3\xA4\xC3\xB6";  // "Skivor åäö" in UTF-8
    CliRun created = Invoke({"new", At(name)});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, At(name + ".bup") + "\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir / (name + ".bup")));

    // Inside the catalogue the mirror name is Windows-1252; the terminal gets UTF-8.
    WriteFile(m_dir / (name + ".bup"), "/vdx11/\r\n<Skivor \xE5\xE4\xF6>\r\n</end of file/>\r\n");
    // The single bytes E5 E4 F6 in the file must come out as the pairs C3 A5, C3 A4 and C3 B6,
    // which makes the output equal to the name used for the file.
    CliRun listed = Invoke({"mirrors", At(name + ".bup")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, name + "\n");
}

TEST_F(CliFileTest, DoubleDashEndsTheOptions)
{
    // The name has to be the bare "--force", as a path from At() would not look like an option.
    // That needs m_dir as the current folder, which belongs to the whole process and is therefore
    // restored before anything is checked.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    CliRun run = Invoke({"new", "--", "--force"});
    std::filesystem::current_path(saved);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "--force.bup\n");
    EXPECT_EQ(ReadFile(m_dir / "--force.bup"), kEmptyCatalogue);
}

} // namespace
} // namespace vdx
