// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "cli/CliTexts.h"
#include "lang/TextIds.h"
#include "search/SearchCatalogue.h"
#include "text/CodePage.h"

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/ExampleMirrorRecord.h"
#include "scan/ScanTrees.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"
#include "support/VolumeRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace vdx {
namespace {

using testing::CliRun;

// Runs the tool inside this process and returns its exit code and both outputs. The arguments
// start with the command, not with a program name, and output counts as going to a file or pipe
// unless the second argument says otherwise.
CliRun Invoke(const std::vector<std::string>& args, bool outIsTerminal = false)
{
    return testing::InvokeCli(args, outIsTerminal);
}

// A message as the shipped English language file words it.
std::string Text(TextId index)
{
    // The language file is loaded once, at the first call. Its texts are Windows-1252 while the
    // tool prints UTF-8, so they are decoded before they are compared.
    static const TextTable texts = LoadCliTexts(VELLUMDEX_PROGRAM_DIR, "English", {});
    return DecodeCp1252(texts.text(index)).toStdString();
}

// An empty part is found in any text, so a call with an empty expected text would prove nothing.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Cli, HelpAndVersion)
{
    // Help that was asked for is a success: it goes to the output with exit code 0, unlike the
    // pointer to the help after a mistake, which goes to the error stream with 2.
    for (const char* help : {"--help", "-h"}) {
        CliRun run = Invoke({help});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.out, "new PATH [--force]")) << run.out;
        EXPECT_TRUE(Contains(run.out, "mirrors CATALOGUE")) << run.out;
        EXPECT_EQ(run.err, "");
    }
    CliRun version = Invoke({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole text is compared. The version is a macro holding a string literal, which the
    // compiler joins with its neighbours, so a new version number needs no change here.
    EXPECT_EQ(version.out,
              "vellumdex-cli " VELLUMDEX_VERSION "\n"
              "Copyright (C) 2026 The Vellumdex developers\n"
              "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(version.err, "");
}

// "help COMMAND" and "COMMAND --help" print that command's help alone;
// "help" alone is the whole help.
TEST(Cli, HelpOfOneCommand)
{
    // The second text is what must follow the command's name in the usage line. It is compared as
    // a beginning, so the options that follow in a longer line may be left out, as for "search".
    const std::pair<std::string, std::string> commands[] = {
        {"new", "PATH [--force]"},
        {"scan", "CATALOGUE ROOT --name NAME [--pattern PATTERNS] [-q|--quiet]"},
        {"search", "CATALOGUE PATTERN [--mirror NAME]..."},
        {"du", "CATALOGUE MIRROR [PATH]"},
    };
    for (const auto& [command, usage] : commands) {
        // In the third form the command line is incomplete, such as "scan a -h" without --name. A
        // request for help has to win over the check of the arguments.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"help", command}, std::vector<std::string>{command, "--help"},
              std::vector<std::string>{command, "a", "-h"}}) {
            CliRun run = Invoke(args);
            EXPECT_EQ(run.exitCode, 0) << command;
            EXPECT_EQ(run.err, "") << command;
            // Searching backwards from position 0 can match at the very start alone, so this asks
            // whether the output begins with the usage line.
            EXPECT_EQ(run.out.rfind("Usage: vellumdex-cli " + command + " " + usage, 0), 0u) << run.out;
            EXPECT_TRUE(Contains(run.out, "\nExample:\n      vellumdex-cli " + command + " ")) << run.out;
            // The list of commands belongs to the whole help, so its heading shows when too much
            // was printed.
            EXPECT_FALSE(Contains(run.out, "Commands:")) << run.out;
        }
    }
    EXPECT_TRUE(Contains(Invoke({"help", "scan"}).out, "Options: -q --quiet --name VALUE --pattern VALUE\n"));
    CliRun whole = Invoke({"help"});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_TRUE(Contains(whole.out, "Commands:")) << whole.out;
    EXPECT_TRUE(Contains(whole.out, "Exit status:")) << whole.out;
    // Help for a command that does not exist, or for two at once, is a mistake like any other and
    // must not print the whole help instead.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"help", "frobnicate"}, std::vector<std::string>{"help", "new", "scan"}}) {
        CliRun run = Invoke(wrong);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.err, "Try 'vellumdex-cli --help'.")) << run.err;
    }
}

TEST(Cli, UsageErrorsExitWith2WithOneLineAndAPointerToTheHelp)
{
    // The mistakes range from no command at all through unknown commands and options, missing or
    // surplus arguments and options without a value to options of another command, as --mirror
    // given to "tree". The catalogues named here are not created: the command line is judged
    // before a file is opened, which would fail with 1 instead of 2.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"--frobnicate"},
        {"new"},
        {"new", "a", "b"},
        {"new", "a", "--forse"},
        {"mirrors"},
        {"mirrors", "a.bup", "--force"},
        {"tree", "c.bup"},
        {"tree", "c.bup", "M", "--select"},
        {"tree", "c.bup", "M", "--mirror", "M"},
        {"search", "c.bup", "x", "--mirror"},
        {"export", "c.bup", "t"},
        {"tree", "c.bup", "M", "--lang", "Klingon"},
        {"--lang=", "mirrors", "c.bup"},
        {"stats"},
        {"remove", "c.bup"},
        {"convert", "a.bup"},
        {"scan", "c.bup", "E"},
        {"scan", "c.bup", "E", "--name"},
        {"update", "c.bup"},
        {"update", "c.bup", "M", "E", "F"},
        {"update", "c.bup", "M", "--dry"},
        {"info"},
        {"info", "c.bup", "M", "N"},
        {"note", "c.bup"},
        {"note", "c.bup", "M"},  // neither --note nor --location
        {"note", "c.bup", "M", "--note"},
        {"dupes"},
        {"dupes", "c.bup", "--min-size", "lots"},
        {"dupes", "c.bup", "--format", "xml"},
    };
    for (const std::vector<std::string>& args : cases) {
        CliRun run = Invoke(args);
        // The first case has no arguments, so args[0] may be read only after this check.
        std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(run.exitCode, 2) << shown;
        // One line that says what is wrong, and where to read more.
        EXPECT_EQ(run.err.rfind("vellumdex-cli: ", 0), 0u) << run.err;
        // What follows the first line break must be exactly the pointer to the help, which holds
        // the complaint to a single line. Without a line break the position wraps to 0, the whole
        // text is compared, and the test fails as it should.
        const size_t firstLineEnd = run.err.find('\n');
        EXPECT_EQ(run.err.substr(firstLineEnd + 1), "Try 'vellumdex-cli --help'.\n") << run.err;
        EXPECT_EQ(run.out, "") << shown;
    }
}

// Base for tests that work on files: each gets an empty folder, and At turns a short name into the
// full path that the commands take and repeat in their messages.
class CliFileTest : public TempFolderTest {
protected:
    std::string At(const std::string& name) const { return (m_dir / name).string(); }
};

TEST_F(CliFileTest, NewAppliesTheNameRuleAndPrintsThePath)
{
    // The ending is compared with regard to case: "disks.bup" is kept as given, while "disks.BUP"
    // does not count as having the ending and gets a second one.
    const std::pair<std::string, std::string> cases[] = {
        {"disks", "disks.bup"},
        {"disks.bup", "disks.bup"},
        {"disks.BUP", "disks.BUP.bup"},
    };
    for (const auto& [given, created] : cases) {
        // The first two cases create the same file, and "new" refuses a file that exists, so the
        // one left by the case before has to go.
        std::filesystem::remove(m_dir / created);
        CliRun run = Invoke({"new", At(given)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, At(created) + "\n");
        EXPECT_EQ(ReadFile(m_dir / created), kEmptyCatalogue) << created;
    }
}

TEST_F(CliFileTest, NewRefusesAnExistingFileUnlessForced)
{
    // The file starts with mirrors in it, so that a catalogue emptied by mistake can be told from
    // one left alone.
    WriteFile(m_dir / "disks.bup", kWorkedExample);
    CliRun refused = Invoke({"new", At("disks")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "vellumdex-cli: \"" + At("disks.bup") + "\" already exists; use --force to replace it\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(ReadFile(m_dir / "disks.bup"), kWorkedExample);

    // The option is accepted before and after the path, and the path with or without its ending;
    // both forms must reach the same file.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"new", At("disks"), "--force"},
          std::vector<std::string>{"new", "--force", At("disks.bup")}}) {
        // Written anew for each form, or the second one would find the file already empty and
        // prove nothing.
        WriteFile(m_dir / "disks.bup", kWorkedExample);
        CliRun forced = Invoke(args);
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_EQ(ReadFile(m_dir / "disks.bup"), kEmptyCatalogue);
    }
}

TEST_F(CliFileTest, NewThatCannotCreateTheFileIsRefused)
{
    CliRun run = Invoke({"new", At("missing folder/disks")});
    EXPECT_EQ(run.exitCode, 1);
    // The message gives the path with the ending added, which is the file the tool tried to
    // create, and then the reason given by the system.
    EXPECT_TRUE(Contains(run.err, At("missing folder/disks.bup"))) << run.err;
    EXPECT_TRUE(Contains(run.err, "No such file or directory")) << run.err;

    CliRun empty = Invoke({"new", ""});
    // An empty name is there as an argument, so it counts as a refused name with exit code 1, not
    // as a missing argument with 2.
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "vellumdex-cli: The catalogue name is empty\n");
}

TEST_F(CliFileTest, MirrorsListsTheNamesSorted)
{
    // The names come out without regard to case, so "apple" stands before "Holiday", yet "Apple"
    // and "apple" remain two mirrors. What follows the end line is not read, which is why "after
    // the end" is not listed.
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<zebra>\r\n:\\a/1\r\n<Music>\r\n<Apple>\r\n<apple>\r\n<Holiday>\r\n"
              "</end of file/>\r\n<after the end>\r\n");
    CliRun run = Invoke({"mirrors", At("c.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Apple\napple\nHoliday\nMusic\nzebra\n");

    WriteFile(m_dir / "new.bup", kEmptyCatalogue);
    CliRun empty = Invoke({"mirrors", At("new.bup")});
    // A catalogue without mirrors is no error: the list is merely empty.
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

TEST_F(CliFileTest, MirrorsRefusesWhatIsNoReadableCatalogue)
{
    // The first line is compared with regard to case, so "/VDX11/" is no catalogue. An empty file
    // gets a reason of its own, since it has no first line to complain about.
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
        // The path is part of the message in each case, and the exit code is 1 because the command
        // line itself was in order.
        EXPECT_TRUE(Contains(run.err, At(name))) << run.err;
        EXPECT_TRUE(Contains(run.err, reason)) << run.err;
        EXPECT_EQ(run.out, "") << name;
    }
}

TEST_F(CliFileTest, NonAsciiNamesRoundTrip)
{
    // The name is given to the tool, used for the file and printed again, all as UTF-8; none of
    // these steps may change its bytes.
    const std::string name = "Skivor \xC3\xA5\xC3\xA4\xC3\xB6";  // "Skivor åäö" in UTF-8
    CliRun created = Invoke({"new", At(name)});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, At(name + ".bup") + "\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir / (name + ".bup")));

    // Inside the catalogue the mirror name is Windows-1252; the terminal gets UTF-8.
    WriteFile(m_dir / (name + ".bup"), "/vdx11/\r\n<Skivor \xE5\xE4\xF6>\r\n</end of file/>\r\n");
    CliRun listed = Invoke({"mirrors", At(name + ".bup")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, name + "\n");
}

TEST_F(CliFileTest, DoubleDashEndsTheOptions)
{
    // The argument has to begin with dashes, which a full path from At would not, so the test
    // moves into its folder. The old folder is restored right after the run, before the checks,
    // because it belongs to the whole process and other tests depend on it.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    // After "--" the word "--force" is a path. Read as an option it would leave "new" without a
    // path and give a usage error.
    CliRun run = Invoke({"new", "--", "--force"});
    std::filesystem::current_path(saved);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "--force.bup\n");
    EXPECT_EQ(ReadFile(m_dir / "--force.bup"), kEmptyCatalogue);
}

TEST_F(CliFileTest, TreePrintsTheNodesInTheOrderAdded)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // The columns are key, text, picture and parent; picture 1 is the mirror, 2 a folder and 3 a
    // file. A folder gets its row when the first entry inside it is read, so "img" and "beach"
    // precede "sun.jpg", and a parent is printed before its children.
    const std::string nodes = "Holiday\tHoliday\t1\t\n"
                              "Holiday\\img\timg\t2\tHoliday\n"
                              "Holiday\\img\\beach\tbeach\t2\tHoliday\\img\n"
                              "Holiday\\img\\beach\\sun.jpg\tsun.jpg\t3\tHoliday\\img\\beach\n"
                              "Holiday\\img\\index.htm\tindex.htm\t3\tHoliday\\img\n"
                              "Holiday\\notes.txt\tnotes.txt\t3\tHoliday\n";
    // The key to select is matched with regard to case: "holiday\notes.txt" selects nothing, and
    // that is reported as "none" without failing. With --count the mirror's own row is counted
    // too, hence 6 for three files and two folders.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"tree", At("c.bup"), "Holiday"}, nodes},
        {{"tree", At("c.bup"), "Holiday", "--select", "Holiday\\img\\beach\\sun.jpg"},
         nodes + "selected: Holiday\\img\\beach\\sun.jpg\n"},
        {{"tree", At("c.bup"), "Holiday", "--select=Holiday\\img\\beach"},
         nodes + "selected: Holiday\\img\\beach\n"},
        {{"tree", At("c.bup"), "Holiday", "--select", "holiday\\notes.txt"}, nodes + "selected: none\n"},
        {{"tree", At("c.bup"), "Holiday", "--count"}, "6\n"},
    };
    for (const auto& [args, expected] : cases) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << args.back();
    }
    CliRun refused = Invoke({"tree", At("missing.bup"), "Holiday"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, At("missing.bup"))) << refused.err;
    // A mirror the catalogue lacks is refused as the search refuses it.
    CliRun tree = Invoke({"tree", At("c.bup"), "Nobody"});
    CliRun search = Invoke({"search", At("c.bup"), "x", "--mirror", "Nobody"});
    EXPECT_EQ(tree.exitCode, 1);
    EXPECT_EQ(tree.out, "");
    EXPECT_EQ(tree.err,
              "vellumdex-cli: The catalogue \"" + At("c.bup") + "\" has no mirror named \"Nobody\"\n");
    // The two commands are compared with each other, so their wording and exit code cannot drift
    // apart unnoticed.
    EXPECT_EQ(search.exitCode, tree.exitCode);
    EXPECT_EQ(search.err, tree.err);
}

TEST_F(CliFileTest, ALargeCatalogueIsSearchedOnBothCoresWithHitsInCatalogueOrder)
{
    // Large enough to be read in two parts, and to print more than the
    // second part may hold back while the first part's lines go out.
    std::string catalogue = "/vdx11/\r\n";
    // The expected output is gathered while the catalogue is built, in the same order, so the
    // comparison also shows whether the lines of the two parts were mixed up.
    std::string everyHit;
    std::string mirror22Hits;
    std::map<int, std::vector<std::string>> pathsOf;  // by mirror number
    size_t entries = 0;
    // The numbers 10 to 29 have two digits each, so "M1" can never be the beginning of another
    // name and the order by number is the order by name. The loops make 320000 entries.
    for (int mirror = 10; mirror < 30; ++mirror) {
        const std::string name = "M" + std::to_string(mirror);
        catalogue += "<" + name + ">\r\n";
        for (int entry = 0; entry < 16000; ++entry, ++entries) {
            const std::string path = ":\\a folder of the mirror " + std::to_string(entry % 97) +
                "\\a file with a long name " + std::to_string(entry) + ".mp3";
            catalogue += path + "/123456\r\n";
            everyHit += name + path + "\n";
            pathsOf[mirror].push_back(path);
            if (mirror == 22)
                mirror22Hits += name + path + "\n";
        }
    }
    catalogue += "</end of file/>\r\n";
    // Guards the point of the test: were the catalogue too small, it would be read in one piece
    // and the checks below would pass without touching the division into two parts.
    ASSERT_GT(catalogue.size(), kTwoPartMinimumBytes);
    WriteFile(m_dir / "big.bup", catalogue);

    CliRun all = Invoke({"search", At("big.bup"), "mp3"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // Compared as a plain truth value, because a failing comparison of the texts themselves would
    // print many megabytes; the two lengths give a first hint instead.
    EXPECT_TRUE(all.out == everyHit) << all.out.size() << " bytes printed, " << everyHit.size()
                                     << " expected";
    // The pattern is in capitals here, so this also covers matching without regard to case across
    // both parts.
    CliRun count = Invoke({"search", At("big.bup"), "MP3", "--count"});
    EXPECT_EQ(count.out, std::to_string(entries) + "\n");
    CliRun one = Invoke({"search", At("big.bup"), "mp3", "--mirror", "M22"});
    EXPECT_TRUE(one.out == mirror22Hits) << one.out.size() << " bytes printed";

    // Rows of both parts make one table; M12 is in the first part, M22 in
    // the second, so each part in turn has no rows.
    const auto tables = [&](const std::vector<int>& mirrors) {
        // Builds the expected json and tsv for the given mirrors. A json text of length 1 holds
        // just the opening bracket, so the first row gets no comma before it, and no rows at all
        // give "[]".
        std::string json = "[";
        std::string tsv = "mirror\tpath\tsize\tmodified\n";
        for (int mirror : mirrors) {
            for (const std::string& path : pathsOf[mirror]) {
                std::string escaped = path;
                // Doubles each backslash in place. The position moves on by two to pass the
                // inserted one and the original; a step of one would find the same backslash again
                // and never end.
                for (size_t at = 0; (at = escaped.find('\\', at)) != std::string::npos; at += 2)
                    escaped.insert(at, 1, '\\');
                json += std::string(json.size() == 1 ? "\n  " : ",\n  ") + R"({"mirror": "M)" +
                    std::to_string(mirror) + R"(", "path": ")" + escaped +
                    R"(", "size": 123456, "modified": null})";
                tsv += "M" + std::to_string(mirror) + "\t" + escaped + "\t123456\t\n";
            }
        }
        json += json.size() == 1 ? "]\n" : "\n]\n";
        return std::pair{json, tsv};
    };
    // Taken from the map, whose keys are sorted, so the numbers rise in the same order as the
    // mirrors stand in the catalogue.
    std::vector<int> everyMirror;
    for (const auto& [mirror, paths] : pathsOf)
        everyMirror.push_back(mirror);
    // Naming M22 before M12 still gives M12 first: the order of the options does not matter, the
    // order in the catalogue does. In the last case 1M is 1048576 bytes, more than the 123456 of
    // each entry, so the table stays empty.
    const std::pair<std::vector<std::string>, std::vector<int>> chosen[] = {
        {{}, everyMirror},
        {{"--mirror", "M22"}, {22}},
        {{"--mirror", "M12"}, {12}},
        {{"--mirror", "M22", "--mirror", "M12"}, {12, 22}},
        {{"--mirror", "M11", "--min-size", "1M"}, {}},
    };
    for (const auto& [options, mirrors] : chosen) {
        const auto [json, tsv] = tables(mirrors);
        for (const auto& [format, expected] : {std::pair{"json", json}, std::pair{"tsv", tsv}}) {
            std::vector<std::string> args = {"search", At("big.bup"), "mp3", "--format", format};
            args.insert(args.end(), options.begin(), options.end());
            CliRun run = Invoke(args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // With rows from one part alone, or from neither, the brackets, commas and heading
            // must still come out exactly once.
            EXPECT_TRUE(run.out == expected)
                << format << " with " << mirrors.size() << " mirrors: " << run.out.size()
                << " bytes printed, " << expected.size() << " expected; begins " << run.out.substr(0, 200);
        }
    }
}

TEST_F(CliFileTest, SearchPrintsHitsOfTheChosenMirrors)
{
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<Holiday>\r\n:\\img\\beach\\sun.jpg/48213\r\n:\\img\\index.htm/1380\r\n"
              ":\\\xC5sa.txt/3\r\n<Music>\r\n:\\rock\\song.mp3/4194304\r\n:\\img.txt/1\r\n"
              "</end of file/>\r\n");
    // The pattern is looked for in the whole path: "img" finds files inside the folder "img" as
    // well as the file "img.txt". No hits are a success with empty output, and several --mirror
    // options add up.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"search", At("c.bup"), "img"},
         "Holiday:\\img\\beach\\sun.jpg\nHoliday:\\img\\index.htm\nMusic:\\img.txt\n"},
        {{"search", At("c.bup"), "SONG"}, "Music:\\rock\\song.mp3\n"},
        {{"search", At("c.bup"), "\xC3\xA5s"}, "Holiday:\\\xC3\x85sa.txt\n"},  // "ås" finds "Åsa.txt"
        {{"search", At("c.bup"), "img", "--mirror", "Music"}, "Music:\\img.txt\n"},
        {{"search", At("c.bup"), "img", "--mirror", "Music", "--mirror", "Holiday", "--count"}, "3\n"},
        {{"search", At("c.bup"), "*.jpg"}, "Holiday:\\img\\beach\\sun.jpg\n"},
        {{"search", At("c.bup"), "nothing"}, ""},
        // Judged as matched, upper-cased: "[a-Z]" is the ascending "[A-Z]".
        {{"search", At("c.bup"), "\\[a-Z]ock"}, "Music:\\rock\\song.mp3\n"},
    };
    for (const auto& [args, expected] : cases) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << args[2];
    }

    CliRun invalid = Invoke({"search", At("c.bup"), "[a"});
    EXPECT_EQ(invalid.exitCode, 1);
    // The message shows the pattern with a "*" on either side, as it is used for matching, and not
    // just the "[a" that was typed.
    EXPECT_TRUE(Contains(invalid.err, "The search pattern \"*[a*\" is invalid")) << invalid.err;
    CliRun unknown = Invoke({"search", At("c.bup"), "img", "--mirror", "music"});
    EXPECT_EQ(unknown.exitCode, 1);
    // Letters in a pattern match without regard to case, but the name of a mirror does not:
    // "music" is not "Music".
    EXPECT_TRUE(Contains(unknown.err, "has no mirror named \"music\"")) << unknown.err;
    EXPECT_EQ(unknown.out, "");
}

TEST_F(CliFileTest, DupesPrintsGroupsLargestTotalFirst)
{
    // The entries differ in case, folder and mirror to show what counts as a duplicate: the same
    // name without regard to case together with the same size.
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<Holiday>\r\n:\\a\\\xC5SA.MP3/2000000\r\n:\\x.txt/5\r\n:\\y\\X.TXT/5\r\n"
              "<Music>\r\n:\\\xE5sa.mp3/2000000\r\n:\\tab\tname.bin/7\r\n<Old>\r\n:\\tab\tname.bin/7\r\n"
              "</end of file/>\r\n");
    // 2000000 bytes are shown as 1.9 MB, being 2000000 / 1048576. The heading takes its spelling
    // from the first entry of the group. The --across case drops "x.txt", whose two copies are
    // both in Holiday. A limit of 2M is 2097152 and leaves nothing, and without any limit the
    // files of 5 and 7 bytes are left out.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"dupes", At("c.bup")},
         "1.9 MB \u00d7 2 \xC3\x85SA.MP3\n    Holiday:\\a\\\xC3\x85SA.MP3\n    Music:\\\xC3\xA5sa.mp3\n"},
        {{"dupes", At("c.bup"), "--min-size", "0", "--across"},
         "1.9 MB \u00d7 2 \xC3\x85SA.MP3\n    Holiday:\\a\\\xC3\x85SA.MP3\n    Music:\\\xC3\xA5sa.mp3\n"
         "7 bytes \u00d7 2 tab?name.bin\n    Music:\\tab?name.bin\n    Old:\\tab?name.bin\n"},
        {{"dupes", At("c.bup"), "--min-size=0", "--mirror", "Holiday"},
         "5 bytes \u00d7 2 x.txt\n    Holiday:\\x.txt\n    Holiday:\\y\\X.TXT\n"},
        {{"dupes", At("c.bup"), "--min-size", "2M"}, ""},
        {{"dupes", At("c.bup"), "--format", "tsv", "--mirror", "Music", "--mirror", "Old", "--min-size", "1"},
         "group\tname\tsize\tmirror\tpath\n1\ttab\\tname.bin\t7\tMusic\t:\\\\tab\\tname.bin\n"
         "1\ttab\\tname.bin\t7\tOld\t:\\\\tab\\tname.bin\n"},
    };
    for (const auto& [args, expected] : cases) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << args.size();
    }
    CliRun unknown = Invoke({"dupes", At("c.bup"), "--mirror", "music"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(Contains(unknown.err, "has no mirror named \"music\"")) << unknown.err;
}

TEST_F(CliFileTest, DupesAsJsonIsOneArrayOfEntries)
{
    // 4294967296 is one more than 32 bits can hold, so a size cut short anywhere on the way would
    // come out as 0. The folder name has a quotation mark, which json must escape.
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<A>\r\n:\\q\"\\big.iso/4294967296\r\n<B>\r\n:\\BIG.ISO/4294967296\r\n"
              ":\\\xE5.bin/3\r\n:\\x\\\xC5.BIN/3\r\n</end of file/>\r\n");
    CliRun run = Invoke({"dupes", At("c.bup"), "--min-size", "0", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    const QJsonArray rows = json.array();
    // Two groups of two entries give four rows in one flat array; the number in "group" is what
    // holds a group together.
    ASSERT_EQ(rows.size(), 4);
    // The size is a double because json numbers are read as such here; 4294967296 is a power of
    // two and is represented exactly, so comparing for equality is sound.
    struct Row {
        int group;
        const char* name;
        double size;
        const char* mirror;
        const char* path;
    } const expected[] = {
        {1, "big.iso", 4294967296.0, "A", ":\\q\"\\big.iso"},
        {1, "big.iso", 4294967296.0, "B", ":\\BIG.ISO"},
        {2, "\xC3\xA5.bin", 3, "B", ":\\\xC3\xA5.bin"},
        {2, "\xC3\xA5.bin", 3, "B", ":\\x\\\xC3\x85.BIN"},
    };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row["group"].toInt(), expected[i].group) << i;
        EXPECT_EQ(row["name"].toString(), QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(row["size"].toDouble(), expected[i].size) << i;
        EXPECT_EQ(row["mirror"].toString(), QString::fromUtf8(expected[i].mirror)) << i;
        EXPECT_EQ(row["path"].toString(), QString::fromUtf8(expected[i].path)) << i;
    }
}

TEST_F(CliFileTest, ExportWritesThePageThroughTheTemplates)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    std::filesystem::create_directory(m_dir / "templates");
    // The page consists of a frame, in which [LISTINPUT] is replaced by the rows, and of a row
    // pattern with marked places for the file and the drive. Small templates keep the expected
    // page short enough to compare in full.
    WriteFile(m_dir / "templates" / "listbase.dat", "<table>\r\n[LISTINPUT]\r\n</table>");
    WriteFile(m_dir / "templates" / "put.dat", "<tr><td>{|}file{|}</td><td>{|}drive{|}</td></tr>");
    const std::string templates = At("templates");

    // "*.JPG" finds "sun.jpg", so filters ignore case, and the repeated "*.jpg" must not list the
    // file a second time. The target "list" gets the ending ".htm", which the printed path shows.
    CliRun run = Invoke({"export", At("c.bup"), At("list"), "--filter", "*.JPG", "--filter", "*.mp3",
                         "--filter", "*.jpg", "--templates", templates});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, At("list.htm") + "\n");
    // The row pattern is used for the headings too, which is why "File:" and "Drive:" stand in a
    // row of the same shape before the entries.
    EXPECT_EQ(ReadFile(m_dir / "list.htm"),
              "<table>\r\n\r\n<tr><td>\r\n<b>File:</b>\r\n</td><td>\r\n<b>Drive:</b>\r\n</td></tr>\r\n"
              "<tr><td>\r\nsun.jpg\r\n</td><td>\r\nHoliday\r\n</td></tr>\r\n"
              "<tr><td>\r\nsong.mp3\r\n</td><td>\r\nMusic\r\n</td></tr>\r\n\r\n</table>\r\n");

    CliRun chosen = Invoke({"export", At("c.bup"), At("music.htm"), "--filter", "*", "--mirror", "Music",
                            "--templates", templates});
    // A target that already ends in ".htm" keeps its name, and with --mirror the entries of the
    // other mirror must not appear.
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_TRUE(Contains(ReadFile(m_dir / "music.htm"), "song.mp3"));
    EXPECT_FALSE(Contains(ReadFile(m_dir / "music.htm"), "Holiday"));

    // Nothing to list or nowhere to write it: a mistake in the command line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", At("c.bup"), At("x"), "--filter", "", "--templates", templates},
          std::vector<std::string>{"export", At("c.bup"), "", "--filter", "*", "--templates", templates}}) {
        CliRun refused = Invoke(args);
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "Try 'vellumdex-cli --help'.")) << refused.err;
    }
    // Here the command line is complete, but the filter or the template folder turns out to be
    // unusable, so the exit code is 1 and there is no pointer to the help.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"export", At("c.bup"), At("x"), "--filter", "[a", "--templates", templates},
         "The filter \"[a\" is invalid"},
        {{"export", At("c.bup"), At("x"), "--filter", "*", "--templates", At("none")}, At("none")},
    };
    for (const auto& [args, message] : refusals) {
        CliRun refused = Invoke(args);
        EXPECT_EQ(refused.exitCode, 1) << args[4];
        EXPECT_TRUE(Contains(refused.err, message)) << refused.err;
    }
    // None of the four refused calls that name "x" as target may leave a page behind, not even an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "x.htm"));
}

TEST_F(CliFileTest, StatsPrintsTheReport)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    CliRun run = Invoke({"stats", At("c.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The labels come from the language file through Text, so a change of wording there does not
    // break this test; the layout, the order and the figures are what it fixes.
    EXPECT_EQ(run.out,
              Text(kTextInfoCatalogue) + At("c.bup") + "\n" + Text(kTextInfoReading) + "\n" +
                  Text(kTextInfoStartFound) + "\n.." + Text(kTextInfoEndFound) + "\n\n_________________\n" +
                  Text(kTextInfoSummary) + "\n" + Text(kTextInfoMirrors) + "2\n" + Text(kTextInfoFiles) +
                  "4\n" + Text(kTextInfoTotalSize) + "0\n");

    // A file that starts with "/qt2/" is accepted by "convert" but not by the commands that read a
    // catalogue.
    WriteFile(m_dir / "old.bup", "/qt2/\r\n");
    CliRun refused = Invoke({"stats", At("old.bup")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, "is not a Vellumdex catalogue")) << refused.err;
}

// Recorded mirrors follow the report; records that cannot be read are left
// out with a warning naming the companion file.
TEST_F(CliFileTest, StatsEndsWithTheRecordedScans)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    MirrorRecord record;
    record.volumeLabel = QStringLiteral("MUSIC");
    // The call returns something that counts as false when the change succeeded, so the assertion
    // stops the test if the record was not saved.
    ASSERT_FALSE(
        ChangeMirrorRecords(m_dir / "c.bup", [&](MirrorRecords& records) { records["Music"] = record; }));
    CliRun run = Invoke({"stats", At("c.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The record holds nothing but a label, so the place of the scan time is filled with the text
    // for an unknown value.
    const std::string line =
        QString::fromStdString(Text(kTextRecordScanLine))
            .arg(QStringLiteral("Music"), QString::fromStdString(Text(kTextRecordUnknown)),
                 QStringLiteral("MUSIC"))
            .toStdString();
    EXPECT_TRUE(Contains(run.out, Text(kTextInfoTotalSize) + "0\n\n" + line + "\n")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;

    // Overwrites the saved records with text that cannot be read. The report must still come and
    // the exit code stay 0, because the figures are taken from the catalogue alone.
    WriteFile(m_dir / "c.bup.db", "[");
    CliRun malformed = Invoke({"stats", At("c.bup")});
    EXPECT_EQ(malformed.exitCode, 0);
    EXPECT_TRUE(Contains(malformed.out, Text(kTextInfoTotalSize) + "0\n")) << malformed.out;
    // The label from the earlier record must be gone: it may not be shown once the records cannot
    // be read.
    EXPECT_FALSE(Contains(malformed.out, "MUSIC")) << malformed.out;
    EXPECT_TRUE(Contains(malformed.err, At("c.bup.db"))) << malformed.err;
}

TEST_F(CliFileTest, RemoveDropsTheMirrorOrRefusesAnUnknownName)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // A command that deletes takes the name exactly as written, so "holiday" must not remove
    // "Holiday"; the file is compared byte for byte afterwards.
    CliRun refused = Invoke({"remove", At("c.bup"), "holiday"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "vellumdex-cli: The catalogue \"" + At("c.bup") +
                  "\" has no mirror named exactly \"holiday\"; nothing was changed.\n");
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), kWorkedExample);

    CliRun run = Invoke({"remove", At("c.bup"), "Holiday"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The section goes with its heading and all its entries, while the other mirror and the end
    // line stay byte for byte as they were.
    EXPECT_EQ(ReadFile(m_dir / "c.bup"),
              "/vdx11/\r\n<Music>\r\n:\\rock\\song.mp3/4194304\r\n</end of file/>\r\n");
}

// A cut-off in-place rewrite may have left the only whole copy of a
// catalogue: a change of that catalogue says where, a reader does not.
TEST_F(CliFileTest, AChangeNamesTheCopyACutOffChangeOfItsCatalogueLeft)
{
    // Moves the folder for the tool's working files into the test's own folder, so the test
    // neither sees nor changes those of the user who runs it.
    testing::ScopedStateHome state(m_dir / "state");
    const std::filesystem::path work = m_dir / "state" / "vellumdex";
    std::filesystem::create_directories(work);
    std::filesystem::permissions(work, std::filesystem::perms::owner_all);
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // A saved copy consists of two files: one with the content and one of the same number that
    // names the catalogue it belongs to. The second pair belongs to another catalogue and must not
    // be mentioned.
    WriteFile(work / "100", kWorkedExample);
    WriteFile(work / "100.catalogue", At("c.bup") + "\n");
    WriteFile(work / "200", kEmptyCatalogue);
    WriteFile(work / "200.catalogue", At("other.bup") + "\n");

    CliRun read = Invoke({"mirrors", At("c.bup")});
    EXPECT_EQ(read.err, "");
    CliRun run = Invoke({"remove", At("c.bup"), "Holiday"});
    // The old copy is no obstacle: the mirror is removed and the exit code is 0, with the warning
    // on the error stream.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "vellumdex-cli: warning: an earlier change of \"" + At("c.bup")))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "\"" + (work / "100").string() + "\"")) << run.err;
    EXPECT_FALSE(Contains(run.err, (work / "200").string())) << run.err;
}

TEST_F(CliFileTest, ConvertChecksLikeTheDialogAndPrintsNothing)
{
    // The old format has no sizes, so the converted entry gets "/0"; names and order are carried
    // over.
    WriteFile(m_dir / "old.bup", "/qt2/\r\n<Disc1>\r\n:\\a.txt\r\n</end of file/>\r\n");
    WriteFile(m_dir / "c.bup", kWorkedExample);
    CliRun run = Invoke({"convert", At("old.bup"), At("new.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(m_dir / "new.bup"), "/vdx11/\r\n<Disc1>\r\n:\\a.txt/0\r\n</end of file/>\r\n");

    // In the third case the two paths differ as text but lead to the same file, so the files must
    // be compared and not their names. An empty name is refused with 1 and not as a usage error,
    // since both arguments are there.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"convert", At("c.bup"), At("other.bup")},
         "\"" + At("c.bup") + "\" already is a catalogue in the current format; it needs no conversion"},
        {{"convert", At("old.bup"), At("noname")},
         "the names of both files must end in \".bup\": \"" + At("old.bup") + "\", \"" + At("noname") + "\""},
        {{"convert", At("old.bup"), At("./old.bup")},
         "\"" + At("old.bup") + "\" and \"" + At("./old.bup") + "\" are the same file"},
        {{"convert", "", At("other.bup")}, "the name of the source or the target file is empty"},
    };
    for (const auto& [args, message] : refusals) {
        CliRun refused = Invoke(args);
        EXPECT_EQ(refused.exitCode, 1) << args[2];
        EXPECT_EQ(refused.err, "vellumdex-cli: " + message + "\n");
    }
    // A refusal must come before the target is created, or an empty file would stay behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "other.bup"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "noname"));

    CliRun missing = Invoke({"convert", At("missing.bup"), At("other.bup")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.err, At("missing.bup"))) << missing.err;
}

TEST_F(CliFileTest, ScanInsertsTheDriveAsTheNewestMirror)
{
    // The example tree has three files of 3, 10 and 5 bytes, the last of them two folders deep.
    testing::MakeScannerExample(m_dir / "E");
    WriteFile(m_dir / "c.bup", kEmptyCatalogue);
    CliRun first = Invoke({"scan", At("c.bup"), At("E"), "--name", "Docs"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "3 entries recorded\n");
    // "a/b" becomes "a-b", and since the name was changed the tool says which one it used. The
    // pattern "C.*" takes "c.txt" alone, so matching ignores case, and the message uses the
    // singular.
    CliRun second = Invoke({"scan", At("c.bup"), At("E"), "--name", "a/b", "--pattern", "C.*"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "mirror name: a-b\n1 entry recorded\n");
    // The mirror scanned last stands first in the catalogue, before the one it was added to.
    const std::string scanned =
        "/vdx11/\r\n<a-b>\r\n:\\docs\\old\\c.txt/5\r\n<Docs>\r\n:\\docs\\old\\c.txt/5\r\n"
        ":\\docs\\b.txt/10\r\n:\\a.txt/3\r\n</end of file/>\r\n";
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), scanned);

    // Said in terms of the name given, not of the wizard's drive box.
    const std::string taken =
        "vellumdex-cli: the catalogue \"" + At("c.bup") + "\" already has a mirror named ";
    const std::string blind = " (names are compared without regard to case)\n";
    // A name is compared after its characters are replaced and without regard to case: "a\B" turns
    // into "a-B", which clashes with "a-b". The message still shows the name as it was typed, with
    // "?" for the tab.
    const std::pair<std::string, std::string> refusals[] = {
        {"2002",
         "vellumdex-cli: the mirror name \"2002\" is a number; a mirror needs a name that is not a number\n"},
        {"DOCS", taken + "\"DOCS\"" + blind},
        {"a\\B", taken + "\"a\\B\"" + blind},  // becomes a-B, which is taken
        {"", "vellumdex-cli: the mirror name is empty\n"},
        {"a\tb", taken + "\"a?b\"" + blind},  // becomes a-b, which is taken
    };
    for (const auto& [name, message] : refusals) {
        CliRun refused = Invoke({"scan", At("c.bup"), At("E"), "--name", name});
        EXPECT_EQ(refused.exitCode, 1) << name;
        EXPECT_EQ(refused.err, message);
    }
    CliRun noRoot = Invoke({"scan", At("c.bup"), At("missing"), "--name", "New"});
    EXPECT_EQ(noRoot.exitCode, 1);
    EXPECT_TRUE(Contains(noRoot.err, At("missing"))) << noRoot.err;
    // Checked once after all the refusals, so a single changed byte from any of them would show
    // here.
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), scanned);

    // A scan does not turn an empty file into a catalogue; it refuses the file and leaves it
    // empty.
    WriteFile(m_dir / "empty.bup", "");
    CliRun empty = Invoke({"scan", At("empty.bup"), At("E"), "--name", "New"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(ReadFile(m_dir / "empty.bup"), "");
}

// The middle mirror lost gone.txt and docs\b.txt grew; docs\old\c.txt is new.
TEST_F(CliFileTest, UpdatePrintsTheChangesAndDryRunChangesNothing)
{
    // The folder has no "gone.txt", a "b.txt" of 10 bytes where the catalogue says 7, and a
    // "c.txt" the catalogue lacks. "a.txt" is equal in both and must not be reported.
    testing::MakeScannerExample(m_dir / "E");
    const std::string catalogue =
        "/vdx11/\r\n<First>\r\n:\\x.txt/1\r\n<Middle>\r\n:\\a.txt/3\r\n"
        ":\\docs\\b.txt/7\r\n:\\gone.txt/4\r\n<Last>\r\n:\\y.txt/2\r\n</end of file/>\r\n";
    WriteFile(m_dir / "c.bup", catalogue);
    // A line has the sign, the path and the size; a changed file has the old size followed by the
    // new one, here 7 and 10.
    const std::string changes = "+ :\\docs\\old\\c.txt 5\n~ :\\docs\\b.txt 7 10\n- :\\gone.txt 4\n";

    CliRun dryRun = Invoke({"update", At("c.bup"), "Middle", At("E"), "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
    EXPECT_EQ(
        dryRun.out,
        changes +
            "1 added, 1 removed, 1 changed in size, 0 changed in time; nothing was changed (--dry-run)\n");
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), catalogue);
    // A dry run must not even create the store beside the catalogue, though a real update does, as
    // the check further down shows.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "c.bup.db"));

    CliRun run = Invoke({"update", At("c.bup"), "Middle", At("E")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, changes + "1 added, 1 removed, 1 changed in size, 0 changed in time\n");
    // The mirror keeps its place between the other two, and its entries are replaced as a whole,
    // in the order of the new scan and not in the old one.
    EXPECT_EQ(ReadFile(m_dir / "c.bup"),
              "/vdx11/\r\n<First>\r\n:\\x.txt/1\r\n<Middle>\r\n:\\docs\\old\\c.txt/5\r\n"
              ":\\docs\\b.txt/10\r\n:\\a.txt/3\r\n<Last>\r\n:\\y.txt/2\r\n</end of file/>\r\n");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "c.bup.db"));

    // The record now names the folder, so ROOT may be left out.
    CliRun again = Invoke({"update", At("c.bup"), "Middle"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // Nothing differs the second time, neither in size nor in time, so the times written by the
    // first update are read back as they were on the disk.
    EXPECT_EQ(again.out, "0 added, 0 removed, 0 changed in size, 0 changed in time\n");
}

TEST_F(CliFileTest, UpdateRefusesAnUnknownMirrorAndAFolderNotFound)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // The folder "E" is not created in this test, yet the message is about the mirror, so the
    // mirror is looked up before the folder.
    CliRun unknown = Invoke({"update", At("c.bup"), "holiday", At("E")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err,
              "vellumdex-cli: The catalogue \"" + At("c.bup") +
                  "\" has no mirror named exactly \"holiday\"; nothing was changed.\n");
    // Without a folder in the command the one from the last scan is needed, and this mirror was
    // written by hand and has no record of one.
    CliRun noRecord = Invoke({"update", At("c.bup"), "Holiday"});
    EXPECT_EQ(noRecord.exitCode, 1);
    EXPECT_TRUE(Contains(noRecord.err, "cannot be found")) << noRecord.err;
    CliRun noFolder = Invoke({"update", At("c.bup"), "Holiday", At("missing")});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_TRUE(Contains(noFolder.err, At("missing"))) << noFolder.err;
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), kWorkedExample);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "c.bup.info"));
}

// A line break in a name would split the mirror's header line in two: the
// name gets "-" for it, and the mirror is one mirror that "remove" finds.
TEST_F(CliFileTest, ScanReplacesControlCharactersInTheName)
{
    testing::MakeScannerExample(m_dir / "E");
    WriteFile(m_dir / "c.bup", kEmptyCatalogue);
    // The carriage return is the sole character replaced; "<" and ">" may stand in a name, so the
    // heading becomes "<a-<Fake>>".
    CliRun run = Invoke({"scan", At("c.bup"), At("E"), "--name", "a\r<Fake>"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "mirror name: a-<Fake>\n3 entries recorded\n");
    EXPECT_EQ(ReadFile(m_dir / "c.bup"),
              "/vdx11/\r\n<a-<Fake>>\r\n:\\docs\\old\\c.txt/5\r\n"
              ":\\docs\\b.txt/10\r\n:\\a.txt/3\r\n</end of file/>\r\n");

    CliRun mirrors = Invoke({"mirrors", At("c.bup")});
    EXPECT_EQ(mirrors.exitCode, 0) << mirrors.err;
    EXPECT_EQ(mirrors.out, "a-<Fake>\n");

    // Takes the name as printed by "mirrors", so a user can copy it from there. Afterwards the
    // catalogue is empty again, which shows that no stray line was left.
    CliRun removed = Invoke({"remove", At("c.bup"), "a-<Fake>"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), kEmptyCatalogue);
}

// Messages come from the language named by --lang, else from the
// remembered one; a language named that is not there is a usage error.
TEST_F(CliFileTest, LangPicksTheLanguageOfTheMessages)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    const TextTable swedish = LoadCliTexts(VELLUMDEX_PROGRAM_DIR, "Svenska", {});
    const std::string swedishMirrors = DecodeCp1252(swedish.text(kTextInfoMirrors)).toStdString();
    // If both languages had the same text here, finding it below would not show which one was
    // used.
    ASSERT_NE(swedishMirrors, Text(kTextInfoMirrors));
    // The option belongs to no command in particular: it may stand before the command or after its
    // arguments, with its value as a separate word or after "=".
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--lang", "Svenska", "stats", At("c.bup")},
          std::vector<std::string>{"stats", At("c.bup"), "--lang=Svenska"}}) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, swedishMirrors + "2\n")) << run.out;
    }
    std::ostringstream out, err;
    // The language passed to RunCli stands for the remembered one. It is called directly here
    // because Invoke passes English each time.
    EXPECT_EQ(RunCli({"stats", At("c.bup")}, out, err, "Svenska"), 0);
    EXPECT_TRUE(Contains(out.str(), swedishMirrors)) << out.str();
    // A remembered language that is gone falls back to English, as in the window.
    std::ostringstream gone, goneErr;
    // A remembered language that is missing must not stop the command, whereas the same name given
    // with --lang is refused below with exit code 2.
    EXPECT_EQ(RunCli({"stats", At("c.bup")}, gone, goneErr, "Klingon"), 0);
    EXPECT_TRUE(Contains(gone.str(), Text(kTextInfoMirrors) + "2\n")) << gone.str();

    CliRun klingon = Invoke({"--lang", "Klingon", "stats", At("c.bup")});
    EXPECT_EQ(klingon.exitCode, 2);
    EXPECT_EQ(klingon.out, "");
    EXPECT_EQ(klingon.err,
              "vellumdex-cli: no language \"Klingon\"; the languages are: English, Svenska\n"
              "Try 'vellumdex-cli --help'.\n");
    EXPECT_EQ(Invoke({"mirrors", At("c.bup"), "--lang"}).exitCode, 2);
}

// Eighteen column names, so a line has seventeen tabs. A mirror without a record is therefore its
// name, seventeen tabs and the last column, which is "false" and not empty.
const std::string kRecordsHeader =
    "mirror\tscanStarted\tscanEnded\tscannedFolder\tfilePattern\tvolumeLabel\tvolumeUuid\tfileSystemType\t"
    "volumeTotalBytes\tvolumeFreeBytes\tfilesRecorded\tbytesRecorded\tfoldersSkipped\tfilesSkipped\t"
    "programVersion\tnote\tlocation\tmodificationTimes\n";

// Adds to the file tests a catalogue that is already written and the path of its companion file,
// along with a way to set up records without going through a command.
class CliRecordsTest : public CliFileTest {
protected:
    void SetUp() override
    {
        // Must come first, since the two paths are built from the folder that it creates.
        CliFileTest::SetUp();
        m_catalogue = m_dir / "c.bup";
        m_companion = m_dir / "c.bup.info";
        WriteFile(m_catalogue, kWorkedExample);
    }

    // Changes the saved records directly and fails the test if that did not work. An assertion
    // leaves just this function, so the test itself would go on.
    void Record(const std::function<void(MirrorRecords&)>& edit)
    {
        ASSERT_FALSE(ChangeMirrorRecords(m_catalogue, edit));
    }

    // Set in SetUp, once the folder is known.
    std::filesystem::path m_catalogue, m_companion;
};

// A record kept for lines another program changed since is not shown as
// true: the mirror shows none, and a warning says why.
TEST_F(CliRecordsTest, ARecordOfLinesChangedSinceIsLeftOutWithAWarning)
{
    // Must be saved before the catalogue is edited: the record then belongs to the old lines of
    // the mirror, and the edit below makes it out of date.
    Record([](MirrorRecords& records) { records["Music"].location = QStringLiteral("drawer"); });
    std::string edited = kWorkedExample;
    // The heading "<Music>" with its line break is 9 bytes long, so the new entry lands directly
    // below it.
    edited.insert(edited.find("<Music>\r\n") + 9, ":\\added.mp3/1\r\n");
    WriteFile(m_catalogue, edited);
    CliRun run = Invoke({"info", At("c.bup"), "Music"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Contains(run.out, "drawer")) << run.out;
    EXPECT_TRUE(Contains(run.err, "warning: the store holds nothing for the mirror \"Music\"")) << run.err;
}

// For a program: a header and a line per mirror in the list's order, with
// what cannot stand in a tab-separated line escaped; unknown is empty.
TEST_F(CliRecordsTest, InfoPrintsTabSeparatedLinesWithEscapes)
{
    // The folder gets a letter outside ASCII and a backslash, and a third record belongs to no
    // mirror in the catalogue; the list follows the catalogue, so that one must not show up.
    Record([](MirrorRecords& records) {
        records["Music"] = ExampleMirrorRecord();
        records["Music"].scannedFolder = QStringLiteral("/media/Åsa\\disk");
        records["Not in the catalogue"].note = QStringLiteral("never shown");
    });
    // The free space is known to be zero and printed as 0, which differs from an empty field for
    // an unknown value. The total of 1099511627776 needs more than 32 bits. Line break, backslash
    // and tab in the note are escaped so that the record stays on one line.
    const std::string music =
        "Music\t2026-12-16T09:10:28Z\t2026-12-16T09:11:02Z\t/media/Åsa\\\\disk\t*.mp3;*.flac\tHOLIDAY\t"
        "1234-ABCD\tvfat\t1099511627776\t0\t3\t4194304\t1\t2\t1.2.3\t"
        "Ålands bilder\\n\"two\" lines\\\\tab\\t\tblue box, shelf 3\tfalse\n";
    const std::string holiday = "Holiday" + std::string(17, '\t') + "false\n";

    CliRun all = Invoke({"info", At("c.bup")});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.out, kRecordsHeader + holiday + music);

    CliRun one = Invoke({"info", At("c.bup"), "Music"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    // With a mirror named, the heading is still printed, so a program can read both forms in the
    // same way.
    EXPECT_EQ(one.out, kRecordsHeader + music);
}

// For a person: a block per mirror with what is known, or "not recorded".
TEST_F(CliRecordsTest, InfoOnATerminalPrintsABlockPerMirror)
{
    // Sets three values and leaves the rest unknown. Zero files is a known value and must be
    // shown, and the note has two lines to test how the second one is set out.
    Record([](MirrorRecords& records) {
        records["Music"].volumeLabel = QStringLiteral("MUSIC");
        records["Music"].filesRecorded = 0;
        records["Music"].note = QStringLiteral("first\nsecond");
    });
    CliRun run = Invoke({"info", At("c.bup")}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Values start in the same column, and a further line of a note is indented to it. Unknown
    // values get no line at all, and a mirror without any record says so in one.
    EXPECT_EQ(run.out,
              "Holiday\n"
              "  not recorded\n"
              "  no modification times\n"
              "\n"
              "Music\n"
              "  volume label:         MUSIC\n"
              "  files recorded:       0\n"
              "  note:                 first\n"
              "                        second\n"
              "  no modification times\n");
}

// Names that occur twice are one mirror with one record; a name the
// catalogue lacks is refused, as "remove" refuses it.
TEST_F(CliRecordsTest, InfoListsANameOnceAndRefusesAnUnknownMirror)
{
    WriteFile(m_catalogue, "/vdx11/\r\n<B>\r\n<A>\r\n<B>\r\n</end of file/>\r\n");
    CliRun run = Invoke({"info", At("c.bup")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              kRecordsHeader + "A" + std::string(17, '\t') + "false\nB" + std::string(17, '\t') + "false\n");

    // "b" differs from an existing name in case alone, "C" is missing altogether; both are refused
    // in the same way and before the heading is printed.
    for (const char* unknown : {"b", "C"}) {
        CliRun refused = Invoke({"info", At("c.bup"), unknown});
        EXPECT_EQ(refused.exitCode, 1) << unknown;
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(Contains(refused.err, std::string("no mirror named \"") + unknown)) << refused.err;
    }
}

// A malformed companion file is named with its reason; the catalogue is
// read all the same and the file is left as it is.
TEST_F(CliRecordsTest, InfoWarnsAboutAMalformedCompanionAndGoesOn)
{
    // The text breaks off before its closing brace, so it cannot be parsed at all.
    WriteFile(m_companion, "{\"mirrors\": 1");
    for (bool onTerminal : {false, true}) {
        CliRun run = Invoke({"info", At("c.bup")}, onTerminal);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.err, "vellumdex-cli: warning: " + Text(kTextRecordsUnreadable))) << run.err;
        EXPECT_TRUE(Contains(run.err, m_companion.string())) << run.err;
        // Both layouts treat unreadable records like missing ones: each mirror is listed, with
        // nothing known about it.
        EXPECT_EQ(run.out,
                  onTerminal ? "Holiday\n  not recorded\n  no modification times\n\n"
                               "Music\n  not recorded\n  no modification times\n"
                             : kRecordsHeader + "Holiday" + std::string(17, '\t') + "false\nMusic" +
                          std::string(17, '\t') + "false\n");
    }
    // Reading must not repair or delete the file, so that its owner can still rescue what is in
    // it.
    EXPECT_EQ(ReadFile(m_companion), "{\"mirrors\": 1");
}

TEST_F(CliRecordsTest, NoteSetsAndClearsTheNoteAndTheLocation)
{
    // Both values are set in one call, one with a separate word and one after "=". The tab in the
    // note is saved as it is; escaping is left to the commands that print it.
    CliRun run = Invoke({"note", At("c.bup"), "Music", "--note", "Åsa's\tmix", "--location=blue box"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    MirrorRecords records = LoadMirrorRecords(m_catalogue).records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records["Music"].note, QStringLiteral("Åsa's\tmix"));
    EXPECT_EQ(records["Music"].location, QStringLiteral("blue box"));

    // An empty value clears the field, while an option that is not given leaves its field alone,
    // so the location is still there afterwards.
    ASSERT_EQ(Invoke({"note", At("c.bup"), "Music", "--note", ""}).exitCode, 0);
    records = LoadMirrorRecords(m_catalogue).records;
    EXPECT_EQ(records["Music"].note, QString());
    EXPECT_EQ(records["Music"].location, QStringLiteral("blue box"));

    // With nothing left, the mirror is not recorded again.
    ASSERT_EQ(Invoke({"note", At("c.bup"), "Music", "--location", ""}).exitCode, 0);
    // A record in which nothing is left is dropped, not kept as an empty one, and the catalogue is
    // not touched by any of the three calls.
    EXPECT_TRUE(LoadMirrorRecords(m_catalogue).records.empty());
    EXPECT_EQ(ReadFile(m_catalogue), kWorkedExample);
}

TEST_F(CliRecordsTest, NoteRefusesAnUnknownMirrorAndReplacesAMalformedCompanion)
{
    for (const char* unknown : {"music", "Nothing"}) {
        CliRun refused = Invoke({"note", At("c.bup"), unknown, "--note", "x"});
        EXPECT_EQ(refused.exitCode, 1) << unknown;
        EXPECT_TRUE(Contains(refused.err, std::string("no mirror named \"") + unknown)) << refused.err;
    }
    // A refused note must not create the companion file.
    EXPECT_FALSE(std::filesystem::exists(m_companion));

    WriteFile(m_companion, "not json");
    CliRun run = Invoke({"note", At("c.bup"), "Holiday", "--location", "shelf 3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Unreadable records are no reason to refuse the note: the tool warns, goes on, and what is
    // loaded afterwards is in order and holds the new record alone.
    EXPECT_TRUE(Contains(run.err, "vellumdex-cli: warning: " + Text(kTextRecordsUnreadable))) << run.err;
    const LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    ASSERT_FALSE(loaded.problem) << loaded.problem->message;
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records.at("Holiday").location, QStringLiteral("shelf 3"));
}

// "scan" writes the record that "info" shows; "remove" drops it. When the
// store cannot be changed, neither is the catalogue: the change is refused
// as a whole.
TEST_F(CliRecordsTest, ScanRecordsAndRemoveDropsTheRecord)
{
    testing::MakeScannerExample(m_dir / "E");
    CliRun scan = Invoke({"scan", At("c.bup"), At("E"), "--name", "Docs", "--pattern", "*.txt"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_EQ(scan.err, "");
    CliRun info = Invoke({"info", At("c.bup"), "Docs"});
    EXPECT_TRUE(Contains(info.out, "\t" + At("E") + "\t*.txt\t")) << info.out;
    // The tail of the line reads 3 files, 18 bytes as the sum of 5, 10 and 3, no folders or files
    // skipped, the version, an empty note and location, and "true" because a scan does record
    // modification times.
    EXPECT_TRUE(Contains(info.out, "\t3\t18\t0\t0\t" VELLUMDEX_VERSION "\t\t\ttrue\n")) << info.out;
    // Gives another mirror a record as well, so the check after the removal can show that the
    // records of other mirrors stay.
    ASSERT_EQ(Invoke({"note", At("c.bup"), "Music", "--note", "kept"}).exitCode, 0);

    CliRun removed = Invoke({"remove", At("c.bup"), "Docs"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.err, "");
    MirrorRecords records = LoadMirrorRecords(m_catalogue).records;
    EXPECT_EQ(records.count("Docs"), 0u);
    EXPECT_EQ(records.count("Music"), 1u);

    const std::string before = ReadFile(m_catalogue);
    // Makes the store one that this version refuses to change. Its bytes are read after that step,
    // so the comparison at the end starts from the replaced store.
    testing::MakeStoreOfALaterVersion(m_catalogue);
    const std::string store = ReadFile(StorePath(m_catalogue));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"scan", At("c.bup"), At("E"), "--name", "New"},
          std::vector<std::string>{"remove", At("c.bup"), "Music"},
          std::vector<std::string>{"note", At("c.bup"), "Music", "--note", "x"}}) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 1) << args[0] << run.err;
        // The message names the store and not the catalogue, since the store is the file that
        // stands in the way.
        EXPECT_TRUE(Contains(run.err, StorePath(m_catalogue).string())) << run.err;
        EXPECT_TRUE(Contains(run.err, "later version")) << run.err;
    }
    // Neither file may differ after the three refusals; a catalogue changed without its store
    // would no longer agree with its records.
    EXPECT_EQ(ReadFile(m_catalogue), before);
    EXPECT_EQ(ReadFile(StorePath(m_catalogue)), store);
}

}  // namespace
}  // namespace vdx

namespace vdx {
namespace {

// Stands in for the list of mounted drives, so the tests decide what is plugged in and do not
// depend on the computer they run on.
class FixedDrives final : public DriveList {
public:
    std::vector<Drive> drives() const override { return fixed; }
    std::vector<Drive> fixed;
};

using testing::ScannedFrom;

// Makes a drive at the given folder, with label, identifier and size; the folder need not exist,
// as the drive at "sdd1" below shows.
Drive Mounted(const std::filesystem::path& at, const char* label, const char* uuid, int64_t totalBytes)
{
    return testing::VolumeAt(QString::fromStdString(at.string()), label, uuid, totalBytes);
}

class CliMountedTest : public CliFileTest {
protected:
    // Runs "mounted" on the catalogue "c.bup", which the test must have written before, with the
    // given drives in place of the real ones. It calls RunCli itself because InvokeCli has no
    // parameter for drives.
    CliRun mounted(const std::vector<Drive>& drives)
    {
        FixedDrives list;
        list.fixed = drives;
        std::ostringstream out, err;
        const int exitCode = RunCli({"mounted", At("c.bup")}, out, err, "English", list);
        return {exitCode, out.str(), err.str()};
    }
};

TEST_F(CliMountedTest, ListsTheMirrorsWhoseVolumeIsHereByUuidOrLabelAndSize)
{
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<Photos>\r\n:\\a.jpg/1\r\n<Caf\xE9>\r\n:\\b/2\r\n<Away>\r\n:\\c/3\r\n"
              "<Old label>\r\n:\\d/4\r\n</end of file/>\r\n");
    // The records are filed under the bytes the catalogue uses, hence "Caf\xE9" in Windows-1252,
    // although the name is printed in UTF-8.
    ASSERT_FALSE(ChangeMirrorRecords(m_dir / "c.bup", [](MirrorRecords& records) {
        records["Photos"] = ScannedFrom("/media/usb", "/media/usb/photos", "PHOTOS", "ab-cd", 1000);
        records["Caf\xE9"] = ScannedFrom("/media/cafe", "/media/cafe", "CAFE", "", 2000);
        records["Away"] = ScannedFrom("/media/away", "/media/away", "AWAY", "ff-ff", 3000);
        records["Old label"] = ScannedFrom("/media/o", "/media/o", "SAME", "11-11", 4000);
    }));
    std::filesystem::create_directories(m_dir / "sdb1/photos");
    std::filesystem::create_directories(m_dir / "sdc1");

    // The first drive has another label and size but the right identifier, and is taken for
    // Photos. The second has no identifier, as in its record, so label and size decide. The third
    // agrees with "Old label" in both, but its identifier 22-22 is not 11-11, so it is another
    // volume.
    const CliRun run =
        mounted({Mounted(m_dir / "sdb1", "RENAMED", "ab-cd", 999), Mounted(m_dir / "sdc1", "CAFE", "", 2000),
                 Mounted(m_dir / "sdd1", "SAME", "22-22", 4000)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The third column is the scanned folder moved to where the drive is now: "/media/usb/photos"
    // becomes "photos" below "sdb1". The rows are sorted by name, so Café precedes Photos although
    // it comes second in the catalogue.
    EXPECT_EQ(run.out,
              "Caf\xC3\xA9\t" + At("sdc1") + "\t" + At("sdc1") + "\n" +  //
                  "Photos\t" + At("sdb1") + "\t" + At("sdb1/photos") + "\n");

    // The folder gone from its volume leaves the third column empty.
    std::filesystem::remove(m_dir / "sdb1/photos");
    // The drive is still reported, since the volume is here even though the folder is not.
    EXPECT_EQ(mounted({Mounted(m_dir / "sdb1", "PHOTOS", "ab-cd", 1000)}).out,
              "Photos\t" + At("sdb1") + "\t\n");
}

TEST_F(CliMountedTest, PrintsNothingWhenNoneIsHere)
{
    WriteFile(m_dir / "c.bup", "/vdx11/\r\n<Photos>\r\n:\\a.jpg/1\r\n</end of file/>\r\n");
    // Without a companion file, and with one that cannot be parsed.
    for (const char* companion : {static_cast<const char*>(nullptr), "{ not json"}) {
        if (companion)
            WriteFile(m_dir / "c.bup.info", companion);
        // A drive is offered that could match if there were a record, so the empty output is due
        // to the missing records and not to a lack of drives.
        const CliRun run = mounted({Mounted(m_dir, "PHOTOS", "ab-cd", 1000)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        // A companion that cannot be parsed is worth a warning, one that does not exist is not;
        // the exit code is 0 either way.
        EXPECT_EQ(Contains(run.err, At("c.bup.info")), companion != nullptr) << run.err;
    }

    WriteFile(m_dir / "not.bup", "not a catalogue\r\n");
    std::ostringstream out, err;
    // A file that is no catalogue is an error even when no drive is mounted, so an empty result
    // cannot hide it.
    EXPECT_EQ(RunCli({"mounted", At("not.bup")}, out, err, "English", FixedDrives()), 1);
    EXPECT_EQ(out.str(), "");
}

// The JSON a command printed, or a failure naming what it was.
QJsonDocument ParsedJson(const CliRun& run)
{
    // These checks note a failure and go on, because the asserting kind cannot be used in a
    // function that returns a value. After a failure the caller gets a null document, in which its
    // own checks then fail.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
    return document;
}

TEST_F(CliFileTest, SearchKeepsTheSizesWithinTheBounds)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // Both bounds include their own value: 1380 to 48213 finds the two files of exactly these
    // sizes, and one byte less on either side finds none. 4M is 4194304, exactly the size of the
    // song, so 4.1M is already too much; 1k is 1024 and leaves just the file of 3 bytes.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--min-size", "1380", "--max-size", "48213"},
         "Holiday:\\img\\beach\\sun.jpg\nHoliday:\\img\\index.htm\n"},
        {{"--min-size", "1381", "--max-size=48212"}, ""},
        {{"--min-size", "48214"}, "Music:\\rock\\song.mp3\n"},
        {{"--min-size", "4M"}, "Music:\\rock\\song.mp3\n"},
        {{"--min-size", "4.1M"}, ""},
        {{"--max-size", "3"}, "Holiday:\\notes.txt\n"},
        {{"--max-size", "2"}, ""},
        {{"--max-size", "1k", "--count"}, "1\n"},
    };
    for (const auto& [options, expected] : cases) {
        // The empty pattern matches any name, so the bounds alone decide what is printed.
        std::vector<std::string> args = {"search", At("c.bup"), ""};
        args.insert(args.end(), options.begin(), options.end());
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << options[1];
    }
}

TEST_F(CliFileTest, SizesAndFormatsThatAreNoneAreUsageErrors)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // "-5" and "-1" are taken as the values of their options, not as further options, and then
    // refused by name. 2K is 2048, one more than the 2047 given as the upper bound. "remove" has
    // no --format, so there it is an unknown option.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"search", At("c.bup"), "x", "--min-size", "big"}, "--min-size: \"big\" is not a size"},
        {{"search", At("c.bup"), "x", "--max-size", "-5"}, "--max-size: \"-5\" is not a size"},
        {{"search", At("c.bup"), "x", "--max-size", "1 M"}, "is not a size"},
        {{"search", At("c.bup"), "x", "--min-size", "2K", "--max-size", "2047"},
         "--min-size is larger than --max-size"},
        {{"search", At("c.bup"), "x", "--format", "xml"}, "--format takes text, tsv or json"},
        {{"stats", At("c.bup"), "--format", "JSON"}, "--format takes text, tsv or json"},
        {{"du", At("c.bup"), "Holiday", "--depth", "-1"}, "--depth: \"-1\" is not a whole number"},
        {{"du", At("c.bup"), "Holiday", "--depth", "one"}, "--depth: \"one\""},
        {{"tree", At("c.bup"), "Holiday", "--format", "tsv", "--select", "x"}, "--select prints only"},
        {{"remove", At("c.bup"), "Holiday", "--format", "json"}, "unknown option"},
    };
    for (const auto& [args, message] : cases) {
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_TRUE(Contains(run.err, message)) << run.err;
        EXPECT_EQ(run.out, "") << args.back();
    }
    // The last case names an existing mirror, so this shows that a command with a wrong option has
    // not removed it.
    EXPECT_EQ(ReadFile(m_dir / "c.bup"), kWorkedExample);
}

TEST_F(CliFileTest, DuTotalsFoldersChildrenFirstOrLargestFirst)
{
    WriteFile(m_dir / "c.bup",
              "/vdx11/\r\n<Holiday>\r\n"
              ":\\img\\beach\\sun.jpg/48213\r\n"
              ":\\img\\index.htm/1380\r\n"
              ":\\notes.txt/3\r\n"
              ":\\docs\\a\\big.pdf/90000\r\n"
              "<Music>\r\n:\\rock\\song.mp3/4194304\r\n"
              "</end of file/>\r\n");
    // The folder "img" counts what lies below it: 48213 in "beach" and 1380 of its own make 49593.
    // This part is shared by several cases because the order within it is the same.
    const std::string img = "48213\tHoliday:\\img\\beach\n49593\tHoliday:\\img\n";
    // A smaller depth hides lines but not bytes: the mirror has 139596 each time. Folders follow
    // the order of their names, not that of the catalogue, where "img" comes first. With --sort,
    // equal totals keep the order they had, so "docs\a" stays before "docs". A path may have
    // backslashes around it, and depth counts from that folder.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "90000\tHoliday:\\docs\\a\n90000\tHoliday:\\docs\n" + img + "139596\tHoliday:\\\n"},
        {{"--depth", "1"}, "90000\tHoliday:\\docs\n49593\tHoliday:\\img\n139596\tHoliday:\\\n"},
        {{"--depth=0"}, "139596\tHoliday:\\\n"},
        {{"--sort"},
         "139596\tHoliday:\\\n90000\tHoliday:\\docs\\a\n90000\tHoliday:\\docs\n49593\tHoliday:\\img\n"
         "48213\tHoliday:\\img\\beach\n"},
        {{"--sort", "--depth", "1"}, "139596\tHoliday:\\\n90000\tHoliday:\\docs\n49593\tHoliday:\\img\n"},
        {{"img"}, img},
        {{"\\img\\"}, img},
        {{"img", "--depth", "0"}, "49593\tHoliday:\\img\n"},
    };
    for (const auto& [options, expected] : cases) {
        std::vector<std::string> args = {"du", At("c.bup"), "Holiday"};
        args.insert(args.end(), options.begin(), options.end());
        CliRun run = Invoke(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << (options.empty() ? "" : options[0]);
    }

    CliRun mirror = Invoke({"du", At("c.bup"), "holiday"});
    EXPECT_EQ(mirror.exitCode, 1);
    EXPECT_TRUE(Contains(mirror.err, "has no mirror named \"holiday\"")) << mirror.err;
    // "rock" exists, but in the other mirror; the folder is looked up in the chosen mirror alone.
    CliRun folder = Invoke({"du", At("c.bup"), "Holiday", "rock"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(Contains(folder.err, "has no folder \":\\rock\"")) << folder.err;
    EXPECT_EQ(folder.out, "");
}

// A name holding a tab, a backslash and a control character, in every form.
TEST_F(CliFileTest, FormatsEscapeWhatCannotStandInTheirLines)
{
    WriteFile(m_dir / "c.bup", "/vdx11/\r\n<A\tB>\r\n:\\x\\tab\there\x01.txt/12\r\n</end of file/>\r\n");
    const std::string path = ":\\x\\tab\there\x01.txt";

    // The text layout keeps its rows whole and sends no control character,
    // to a terminal or not; tsv and json keep the exact text.
    for (bool terminal : {false, true}) {
        CliRun text = Invoke({"search", At("c.bup"), "tab"}, terminal);
        EXPECT_EQ(text.out, "A?B:\\x\\tab?here?.txt\n");
        CliRun tree = Invoke({"tree", At("c.bup"), "A\tB"}, terminal);
        // The mirror name appears in the key, the text and the parent, and the tab is replaced in
        // each of them; one left in place would add a column to the row.
        EXPECT_EQ(tree.out,
                  "A?B\tA?B\t1\t\n"
                  "A?B\\x\tx\t2\tA?B\n"
                  "A?B\\x\\tab?here?.txt\ttab?here?.txt\t3\tA?B\\x\n");
        CliRun du = Invoke({"du", At("c.bup"), "A\tB"}, terminal);
        EXPECT_EQ(du.out, "12\tA?B:\\x\n12\tA?B:\\\n");
        CliRun mirrors = Invoke({"mirrors", At("c.bup")}, terminal);
        EXPECT_EQ(mirrors.out, "A?B\n");
    }

    CliRun tsv = Invoke({"search", At("c.bup"), "tab", "--format", "tsv"});
    EXPECT_EQ(tsv.exitCode, 0) << tsv.err;
    // The exact name can be restored from this line: the tab is "\t", the backslash is doubled and
    // the control character is written as a code, where the text layout has "?" for both.
    EXPECT_EQ(tsv.out, "mirror\tpath\tsize\tmodified\nA\\tB\t:\\\\x\\\\tab\\there\\x01.txt\t12\t\n");

    const QJsonDocument json = ParsedJson(Invoke({"search", At("c.bup"), "tab", "--format=json"}));
    ASSERT_EQ(json.array().size(), 1);
    const QJsonObject hit = json.array()[0].toObject();
    // After parsing, the values must equal the original characters, which shows that the escapes
    // can be undone and not merely that the text is valid.
    EXPECT_EQ(hit["mirror"].toString().toStdString(), "A\tB");
    EXPECT_EQ(hit["path"].toString().toStdString(), path);
    EXPECT_EQ(hit["size"].toInteger(), 12);

    CliRun tree = Invoke({"tree", At("c.bup"), "A\tB", "--format", "tsv"});
    // This format adds a heading and a column for the modification time, which stays empty because
    // this catalogue has no records.
    EXPECT_EQ(tree.out,
              "key\ttext\tpicture\tparent\tmodified\n"
              "A\\tB\tA\\tB\t1\t\t\n"
              "A\\tB\\\\x\tx\t2\tA\\tB\t\n"
              "A\\tB\\\\x\\\\tab\\there\\x01.txt\ttab\\there\\x01.txt\t3\tA\\tB\\\\x\t\n");
    CliRun du = Invoke({"du", At("c.bup"), "A\tB", "--format", "tsv"});
    // The number of files is given beside the bytes here, which the text layout does not print.
    // The folder and the mirror have the same totals because the one file lies in that folder.
    EXPECT_EQ(du.out, "path\tbytes\tfiles\tmodified\nA\\tB:\\\\x\t12\t1\t\nA\\tB:\\\\\t12\t1\t\n");
}

TEST_F(CliRecordsTest, EveryFormattedCommandPrintsJsonThatParses)
{
    Record([](MirrorRecords& records) { records["Music"] = ExampleMirrorRecord(); });

    const QJsonDocument search = ParsedJson(Invoke({"search", At("c.bup"), "", "--format", "json"}));
    ASSERT_EQ(search.array().size(), 4);
    EXPECT_EQ(search.array()[3].toObject()["path"].toString(), QStringLiteral(":\\rock\\song.mp3"));
    EXPECT_EQ(search.array()[3].toObject()["size"].toInteger(), 4194304);
    // No hits still give a valid, empty array, so a program needs no special case for it.
    EXPECT_EQ(ParsedJson(Invoke({"search", At("c.bup"), "none", "--format", "json"})).array().size(), 0);

    const QJsonDocument tree = ParsedJson(Invoke({"tree", At("c.bup"), "Holiday", "--format", "json"}));
    ASSERT_EQ(tree.array().size(), 6);
    EXPECT_EQ(tree.array()[1].toObject()["key"].toString(), QStringLiteral("Holiday\\img"));
    EXPECT_EQ(tree.array()[1].toObject()["picture"].toInt(), 2);
    EXPECT_EQ(tree.array()[1].toObject()["parent"].toString(), QStringLiteral("Holiday"));

    const QJsonDocument du = ParsedJson(Invoke({"du", At("c.bup"), "Holiday", "--format", "json", "--sort"}));
    // The rows are the mirror, "img" and "beach". Sorted by size the mirror comes first, with
    // 48213 + 1380 + 3 = 49596 bytes in 3 files.
    ASSERT_EQ(du.array().size(), 3);
    EXPECT_EQ(du.array()[0].toObject()["path"].toString(), QStringLiteral("Holiday:\\"));
    EXPECT_EQ(du.array()[0].toObject()["bytes"].toInteger(), 49596);
    EXPECT_EQ(du.array()[0].toObject()["files"].toInteger(), 3);

    const QJsonDocument info = ParsedJson(Invoke({"info", At("c.bup"), "--format", "json"}));
    ASSERT_EQ(info.array().size(), 2);
    const QJsonObject music = info.array()[1].toObject();
    EXPECT_EQ(music["mirror"].toString(), QStringLiteral("Music"));
    EXPECT_EQ(music["note"].toString(), ExampleMirrorRecord().note);
    EXPECT_EQ(music["volumeTotalBytes"].toInteger(), ExampleMirrorRecord().volumeTotalBytes);
    // Holiday has no record, so its values are null and not 0, which would claim that an empty
    // folder was scanned.
    EXPECT_TRUE(info.array()[0].toObject()["filesRecorded"].isNull());
    // The terminal does not change what a program is given.
    CliRun infoOnTerminal = Invoke({"info", At("c.bup"), "--format", "json"}, true);
    // A format that is named wins over the layout chosen for a terminal, so the same document
    // comes out in both cases.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(infoOnTerminal.out)), info);

    const QJsonDocument stats = ParsedJson(Invoke({"stats", At("c.bup"), "--format", "json"}));
    // The statistics are one object and not an array, since there is a single set of figures for
    // the catalogue.
    ASSERT_TRUE(stats.isObject());
    EXPECT_EQ(stats.object()["catalogue"].toString().toStdString(), At("c.bup"));
    EXPECT_EQ(stats.object()["mirrors"].toInt(), 2);
    EXPECT_EQ(stats.object()["files"].toInt(), 4);
    EXPECT_EQ(stats.object()["bytes"].toInteger(), 48213 + 1380 + 3 + 4194304);
    CliRun statsTsv = Invoke({"stats", At("c.bup"), "--format", "tsv"});
    // The bytes are the exact sum over both mirrors, 49596 + 4194304 = 4243900, where the report
    // for a person shows a shortened figure.
    EXPECT_EQ(statsTsv.out, "catalogue\tmirrors\tfiles\tbytes\n" + At("c.bup") + "\t2\t4\t4243900\n");
}

}  // namespace
}  // namespace vdx
