#include "platform/FileDialogs.h"

#include <QFileDialog>

#include <gtest/gtest.h>

namespace vdx {
namespace {

TEST(FileDialogs, TurnsFiltersIntoQtNameFilters)
{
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

}  // namespace
}  // namespace vdx
