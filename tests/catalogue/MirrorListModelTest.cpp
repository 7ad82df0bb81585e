// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorListModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

// Reads the rows through data(), as a view does, while names() gives the bytes that are held.
std::vector<QString> Shown(const MirrorListModel& model)
{
    std::vector<QString> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.push_back(model.data(model.index(row)).toString());
    return shown;
}

TEST(MirrorListModel, AddsEachNameAtItsSortedPlace)
{
    MirrorListModel model;
    // Checks the model's signals and indexes at each change; in this mode a breach is logged and
    // does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    struct Step {
        const char* name;
        int row;
    } const steps[] = {
        {"Music", 0}, {"apple", 0}, {"Zebra", 2}, {"Holiday", 1}, {"apple", 1}, {"Apple", 0},
    };
    // The second "apple" lands after its equal, at row 1 of apple, Holiday, Music, Zebra; "Apple"
    // then goes before both, at row 0.
    for (const Step& step : steps)
        EXPECT_EQ(model.addName(step.name), step.row) << step.name;
    EXPECT_EQ(model.names(),
              (std::vector<std::string>{"Apple", "apple", "apple", "Holiday", "Music", "Zebra"}));
}

TEST(MirrorListModel, SetNamesSortsAndKeepsDuplicates)
{
    MirrorListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setNames({"Music", "Holiday", "", "Music", "a>b"});
    EXPECT_EQ(model.names(), (std::vector<std::string>{"", "a>b", "Holiday", "Music", "Music"}));
    // Row 3 is the first of the two "Music" rows; removal goes by row, so the other stays.
    model.removeName(3);
    EXPECT_EQ(model.names(), (std::vector<std::string>{"", "a>b", "Holiday", "Music"}));
    model.clear();
    EXPECT_EQ(model.count(), 0);
}

TEST(MirrorListModel, ShowsCodePageNamesAsText)
{
    MirrorListModel model;
    // In Windows-1252 E4 is "ä", E9 is "é" and 80 is "€". The markup must come back as plain
    // characters, and "<" sorts it first.
    model.setNames({"x\xE4", "caf\xE9 \x80", "<b>bold</b>"});
    EXPECT_EQ(Shown(model),
              (std::vector<QString>{QStringLiteral("<b>bold</b>"), QStringLiteral("café €"),
                                    QStringLiteral("xä")}));
}

TEST(MirrorListModel, HoldsMoreThan32767Names)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i)
        names.push_back("m" + std::to_string(i));
    MirrorListModel model;
    model.setNames(std::move(names));
    // "m0" to "m39999" fill rows 0 to 39999, so "zz" gets row 40000, more than a signed 16-bit row
    // could hold.
    EXPECT_EQ(model.addName("zz"), 40000);
    EXPECT_EQ(model.rowCount(), 40001);
    EXPECT_EQ(model.data(model.index(40000)).toString(), QStringLiteral("zz"));
}

}  // namespace
}  // namespace vdx
