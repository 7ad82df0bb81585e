// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDialogs.h"

#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vdx {
namespace {

// Checks how a file dialog request becomes a Qt dialog: first the conversion of filters and
// suffixes, then the options set on dialogs that are not shown, and last real modal dialogs. A
// modal call blocks until it is answered, so AnswerNextDialog has to be called before it and does
// its work from a timer inside the dialog's event loop. The last test uses one QtFileDialogs
// object throughout, so that a folder chosen in one call can be seen in the next.
TEST(FileDialogs, TurnsFiltersIntoQtNameFilters)
{
    // The filter alternates description and pattern, separated by "|"; within a pattern ";"
    // becomes a space. Thus "Text|*.txt;*.doc|All|*.*" gives two name filters, while a description
    // with no pattern after it gives none.
    struct Case {
        const char* filter;
        QStringList nameFilters;
    } const cases[] = {
        {"Vellumdex Database|*.bup", {QStringLiteral("Vellumdex Database (*.bup)")}},
        {"Text|*.txt;*.doc|All|*.*", {QStringLiteral("Text (*.txt *.doc)"), QStringLiteral("All (*.*)")}},
        {"", {}},
        {"Description without pattern", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromLatin1(c.filter)), c.nameFilters) << c.filter;
}

TEST(FileDialogs, TakesTheDefaultSuffixFromAnyForm)
{
    // Qt's default suffix is written without star or dot, so the three spellings must all come
    // down to "bup".
    for (const char* extension : {"*.bup", ".bup", "bup"})
        EXPECT_EQ(DefaultSuffix(QLatin1String(extension)), QStringLiteral("bup")) << extension;
    EXPECT_EQ(DefaultSuffix(QString()), QString());
}

TEST(FileDialogs, ConfiguresTheDialogAsRequested)
{
    FileDialogRequest request;
    request.title = QStringLiteral("New catalogue");
    request.presetName = QStringLiteral("noname");
    request.filter = QStringLiteral("Vellumdex Database|*.bup");
    request.defaultExtension = QStringLiteral("*.bup");

    for (bool confirm : {false, true}) {
        request.confirmOverwrite = confirm;
        QFileDialog save;
        ConfigureFileDialog(save, request, true);
        EXPECT_EQ(save.windowTitle(), request.title);
        EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
        // Qt's option has the opposite sense to the request's flag, hence the negation; both
        // values are tried so that a fixed setting cannot pass.
        EXPECT_EQ(save.testOption(QFileDialog::DontConfirmOverwrite), !confirm);
        EXPECT_EQ(save.nameFilters(), QStringList{QStringLiteral("Vellumdex Database (*.bup)")});
        EXPECT_EQ(save.defaultSuffix(), QStringLiteral("bup"));
    }

    QFileDialog open;
    ConfigureFileDialog(open, request, false);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    // A name that does not exist comes back to the command, which says why
    // it cannot open it.
    EXPECT_EQ(open.fileMode(), QFileDialog::AnyFile);
}

TEST(FileDialogs, TheFolderChooserChoosesExistingFoldersOnly)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Choose the folder to scan as a drive");
    QFileDialog dialog;
    ConfigureFolderDialog(dialog, request);
    EXPECT_EQ(dialog.windowTitle(), request.title);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
}

// Answers the next file dialog once it is up: notes the folder it shows,
// then chooses the name (typed, as a user would) or, without one, cancels.
void AnswerNextDialog(QString& shownFolder, const std::optional<QString>& name)
{
    // The timer has no parent and deletes itself after one answer. It holds shownFolder by
    // reference, so that string must outlive the dialog; the name is copied.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, &shownFolder, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is answered, so that it cannot fire again and answer a later
        // one.
        poll->stop();
        poll->deleteLater();
        shownFolder = dialog->directory().absolutePath();
        // The object name of the name box in Qt's own widget dialog. If it is not found, the
        // dialog is cancelled, as leaving it open would block the test for good.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || !nameBox) {
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        nameBox->setText(*name);
        // QFileDialog makes accept protected, but it is public in QDialog. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start();
}

TEST(QtFileDialogs, EachPurposeStartsInItsOwnLastFolder)
{
    testing::TempDir dir;
    const QString scanned = QString::fromStdString((dir / "scanned").string());
    const QString catalogues = QString::fromStdString((dir / "catalogues").string());
    // Both folders must exist, since the folder chooser takes existing ones only.
    QDir().mkpath(scanned);
    QDir().mkpath(catalogues);
    QtFileDialogs dialogs;
    FileDialogRequest scan;
    scan.purpose = FileDialogPurpose::ScanFolder;
    FileDialogRequest open;
    open.purpose = FileDialogPurpose::OpenCatalogue;

    QString shown;
    AnswerNextDialog(shown, scanned);
    EXPECT_EQ(dialogs.chooseFolder(nullptr, scan), scanned);
    EXPECT_EQ(dialogs.startFolder(FileDialogPurpose::ScanFolder), scanned);

    // Open does not start where the scan's folder was chosen.
    AnswerNextDialog(shown, catalogues + QStringLiteral("/disks.bup"));
    EXPECT_EQ(dialogs.openFile(nullptr, open), catalogues + QStringLiteral("/disks.bup"));
    // Only the difference is checked: where Open starts the first time is not laid down here.
    EXPECT_NE(shown, scanned);
    EXPECT_EQ(dialogs.startFolder(FileDialogPurpose::OpenCatalogue), catalogues);

    // Each comes back to its own; a cancelled dialog changes neither.
    AnswerNextDialog(shown, std::nullopt);
    EXPECT_EQ(dialogs.chooseFolder(nullptr, scan), std::nullopt);
    // The dialog is cancelled, but the folder it opened in was noted first and shows what was
    // remembered.
    EXPECT_EQ(shown, scanned);
    AnswerNextDialog(shown, std::nullopt);
    EXPECT_EQ(dialogs.openFile(nullptr, open), std::nullopt);
    EXPECT_EQ(shown, catalogues);
    EXPECT_EQ(dialogs.startFolder(FileDialogPurpose::ScanFolder), scanned);
    // A purpose not used so far has no folder of its own and does not borrow one from the others.
    EXPECT_TRUE(dialogs.startFolder(FileDialogPurpose::ListTarget).isEmpty());
}

}  // namespace
}  // namespace vdx
