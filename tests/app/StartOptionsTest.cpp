// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using Action = StartOptions::Action;

// Checks how a command line is sorted into running, answering or refusing, and which exit code,
// catalogue and text come with it. Each case gives arguments and expected results; the loop parses
// the arguments and compares all four fields. A second test holds a refusal to one line of output.
struct StartCase {
    QStringList arguments;  // after the program's name
    Action action;
    int exitCode;
    QString catalogue;
    // Looked for anywhere in the text, so the help and version rows can each pin a different part
    // of the same answer.
    const char* textHolds;
};

TEST(StartOptions, AnswersRunsOrRefuses)
{
    const StartCase cases[] = {
        {{}, Action::Run, 0, {}, ""},
        {{"disks.bup"}, Action::Run, 0, "disks.bup", ""},
        {{"--help"}, Action::Answer, 0, {}, "Usage: vellumdex [CATALOGUE]"},
        {{"-h"}, Action::Answer, 0, {}, "--version"},
        {{"disks.bup", "--help"}, Action::Answer, 0, {}, "Usage:"},
        {{"--version"}, Action::Answer, 0, {}, "vellumdex " VELLUMDEX_VERSION "\nCopyright (C) "},
        {{"--version"}, Action::Answer, 0, {}, "License GPL-3.0-or-later"},
        // Qt's own options stay for QApplication, with or without a value.
        {{"-platform", "offscreen", "disks.bup"}, Action::Run, 0, "disks.bup", ""},
        {{"-style=Fusion", "-reverse", "disks.bup"}, Action::Run, 0, "disks.bup", ""},
        {{"--", "--help"}, Action::Run, 0, "--help", ""},  // a catalogue named so
        {{"--nope"}, Action::Refuse, 2, {}, "vellumdex: Unknown option 'nope'."},
        {{"-x", "disks.bup"}, Action::Refuse, 2, {}, "try 'vellumdex --help'"},
        {{"a.bup", "b.bup"}, Action::Refuse, 2, {}, "one catalogue at a time"},
    };
    for (const StartCase& test : cases) {
        // The program's name takes the first place, as in argv, so the cases leave it out.
        const StartOptions options = ParseStartOptions(QStringList{"vellumdex"} + test.arguments);
        const QString line = test.arguments.join(' ');
        EXPECT_EQ(options.action, test.action) << line.toStdString();
        EXPECT_EQ(options.exitCode, test.exitCode) << line.toStdString();
        // A default QString equals an empty one, so {} accepts either.
        EXPECT_EQ(options.catalogue, test.catalogue) << line.toStdString();
        EXPECT_TRUE(options.text.contains(QString::fromUtf8(test.textHolds))) << options.text.toStdString();
    }
}

TEST(StartOptions, ARefusalIsOneLine)
{
    const StartOptions options = ParseStartOptions({"vellumdex", "--frobnicate"});
    // One newline in all, and that one at the end: together the checks rule out both a second line
    // and an unfinished one.
    EXPECT_EQ(options.text.count('\n'), 1);
    EXPECT_TRUE(options.text.endsWith('\n'));
}

}  // namespace
}  // namespace vdx
