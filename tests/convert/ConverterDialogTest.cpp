// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "convert/ConverterDialog.h"

#include "common/AppState.h"
#include "lang/TextIds.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// Drives a ConverterDialog by clicking its named buttons while scripted doubles answer the file
// dialogs and record message boxes and yields. Command1 and Command2 ask for the source and target
// names, Command3 converts and Command4 closes. The catalogues are real files in dir, so each test
// can compare bytes on disk with what the dialog said. Status lines arrive through a hook set in
// the constructor, which also shows the dialog, so visibility tells afterwards whether a press
// succeeded.
class ConverterDialogTest : public ::testing::Test {
protected:
    // state() fills the texts before the dialog is built from them. The hook waits for the body,
    // because statusLines is declared after dialog and does not exist while dialog is being
    // initialised.
    ConverterDialogTest() : dialog(state(), doubles.platform())
    {
        dialog.setStatusHook([this](const QString& text) { statusLines.push_back(text); });
        dialog.show();
    }

    AppState& state()
    {
        // Each text carries its own number, so an expected "text 12" shows which index the dialog
        // looked up.
        for (int index : {9, 10, 11, 12, 13, 26, 46})
            m_state.texts.setText(index, "text " + std::to_string(index));
        m_state.texts.setText(kTextStatusStart, "Status: ");
        m_state.texts.setText(kTextCatalogueConverted, "converted to %1");
        return m_state;
    }

    QPushButton* button(const char* name) { return dialog.control<QPushButton>(name); }
    QLineEdit* box(const char* name) { return dialog.control<QLineEdit>(name); }
    // The join does not tidy the path: "sub/../old.bup" reaches the dialog with its dots, as the
    // same-file case needs.
    QString at(const char* name) const { return QString::fromStdString((dir / name).string()); }

    // Fills both boxes through their buttons and presses Starta.
    void convert(const QString& source, const QString& target)
    {
        // The answers are used up in click order, the source first and then the target.
        doubles.fileDialogs.answers = {source, target};
        button("Command1")->click();
        button("Command2")->click();
        // Cleared just before the press, so that shown holds only what Command3 caused.
        doubles.messages.shown.clear();
        button("Command3")->click();
    }

    TempDir dir;
    AppState m_state;
    ScriptedPlatform doubles;
    // Declared after m_state and doubles, which its constructor takes; it is therefore also
    // destroyed before them.
    ConverterDialog dialog;
    std::vector<QString> statusLines;
};

TEST_F(ConverterDialogTest, FileButtonsAskWithTheirTitlesAndFilters)
{
    // Read-only boxes can't be typed into, but setText still works from code, which the refusal
    // test uses.
    EXPECT_TRUE(box("Text1")->isReadOnly());
    EXPECT_TRUE(box("Text2")->isReadOnly());
    doubles.fileDialogs.answers = {QStringLiteral("/old/a.bup"), QStringLiteral("/new/noname")};
    button("Command1")->click();
    button("Command2")->click();
    ASSERT_EQ(doubles.fileDialogs.requests.size(), 2u);
    const auto& source = doubles.fileDialogs.requests[0];
    EXPECT_FALSE(source.save);
    EXPECT_EQ(source.request.purpose, FileDialogPurpose::ConvertSource);
    EXPECT_EQ(source.request.title, QStringLiteral("text 9"));
    EXPECT_EQ(source.request.filter, QStringLiteral("Quillet file|*.bup"));
    const auto& target = doubles.fileDialogs.requests[1];
    EXPECT_TRUE(target.save);
    EXPECT_EQ(target.request.purpose, FileDialogPurpose::ConvertTarget);
    EXPECT_EQ(target.request.title, QStringLiteral("text 10"));
    EXPECT_EQ(target.request.filter, QStringLiteral("Vellumdex file|*.bup"));
    EXPECT_EQ(target.request.presetName, QStringLiteral("noname"));
    // With no default extension the answer "/new/noname" lands in the box unchanged; a name
    // without .bup is refused only at the start.
    EXPECT_TRUE(target.request.defaultExtension.isEmpty());
    EXPECT_EQ(box("Text1")->text(), QStringLiteral("/old/a.bup"));
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("/new/noname"));

    // A cancelled dialog or an empty name leaves the box as it was.
    doubles.fileDialogs.answers = {std::nullopt, QString()};
    button("Command1")->click();
    button("Command2")->click();
    EXPECT_EQ(box("Text1")->text(), QStringLiteral("/old/a.bup"));
    EXPECT_EQ(box("Text2")->text(), QStringLiteral("/new/noname"));
}

TEST_F(ConverterDialogTest, CloseHides)
{
    button("Command4")->click();
    EXPECT_FALSE(dialog.isVisible());
}

// Text 26 comes first at every press, then the first check that fails;
// nothing is written and the dialog stays.
TEST_F(ConverterDialogTest, StartRefusesInTheOrderOfItsChecks)
{
    WriteBytes(dir / "current.bup", "/vdx11/\r\n</end of file/>\r\n");
    WriteBytes(dir / "old.bup", "/qt2/\r\n<D>\r\n:\\a\r\n");
    // The folder must exist, or "sub/../old.bup" would not resolve to old.bup.
    std::filesystem::create_directory(dir / "sub");
    struct Case {
        QString source;
        QString target;
        const char* refusal;
    } const cases[] = {
        {QString(), at("new.bup"), "text 11"},
        {at("current.bup"), at("new.bup"), "text 12"},
        {at("old.bup"), at("noname"), "text 13"},
        {at("old.bup"), at("sub/../old.bup"), "text 11"},
    };
    for (const Case& c : cases) {
        // Set directly, without the file dialogs, so that an empty source can be tried too.
        box("Text1")->setText(c.source);
        box("Text2")->setText(c.target);
        doubles.messages.shown.clear();
        button("Command3")->click();
        // Comparing the whole list proves that one refusal ends the press: an empty source gives
        // "text 26", "text 11" and nothing more.
        EXPECT_EQ(doubles.messages.shown,
                  (std::vector<QString>{QStringLiteral("text 26"), QLatin1String(c.refusal)}))
            << c.source.toStdString() << " -> " << c.target.toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bup"));
    EXPECT_FALSE(std::filesystem::exists(dir / "noname"));
    EXPECT_EQ(ReadBytes(dir / "old.bup"), "/qt2/\r\n<D>\r\n:\\a\r\n");
    // The yield comes only once the checks have passed; the successful conversion below counts
    // exactly one.
    EXPECT_EQ(doubles.events.yields, 0);
    EXPECT_TRUE(statusLines.empty());
}

TEST_F(ConverterDialogTest, StartConvertsAfterOneYieldAndHidesWithoutAMessage)
{
    // A first line other than /qt2/ means the first generation, whose headers lose their last
    // eight characters. The upper-case extension is accepted as well.
    WriteBytes(dir / "OLD.BUP", "<Disc1xxxxxxxx>\r\n:\\a.txt\r\n</end of file/>\r\n");
    convert(at("OLD.BUP"), at("new.bup"));
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 26")});
    EXPECT_EQ(doubles.events.yields, 1);
    EXPECT_FALSE(dialog.isVisible());
    // No message box; the status line names the new file.
    EXPECT_EQ(statusLines, std::vector<QString>{"Status: converted to " + at("new.bup")});
    // "<Disc1xxxxxxxx>" has become "<Disc1>", and the entry, which had no size, ends in "/0".
    EXPECT_EQ(ReadBytes(dir / "new.bup"), "/vdx11/\r\n<Disc1>\r\n:\\a.txt/0\r\n</end of file/>\r\n");
    // The names stay for the next opening.
    EXPECT_EQ(box("Text1")->text(), at("OLD.BUP"));
    EXPECT_EQ(box("Text2")->text(), at("new.bup"));
}

TEST_F(ConverterDialogTest, ASourceThatCannotBeReadSaysWhyAndWritesNothing)
{
    // An existing target shows that a failed read does not even empty it.
    WriteBytes(dir / "new.bup", "precious");
    WriteBytes(dir / "empty.bup", "");
    for (const char* source : {"missing.bup", "empty.bup"}) {
        convert(at(source), at("new.bup"));
        // ASSERT, because the next lines index both messages.
        ASSERT_EQ(doubles.messages.shown.size(), 2u) << source;
        EXPECT_EQ(doubles.messages.shown[0], QStringLiteral("text 26"));
        // Text 46, a blank line, then the error itself, which names the source.
        EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 46\n\n")));
        EXPECT_TRUE(doubles.messages.shown[1].contains(at(source)))
            << doubles.messages.shown[1].toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(ReadBytes(dir / "new.bup"), "precious");
    EXPECT_TRUE(statusLines.empty());
}

}  // namespace
}  // namespace vdx
