// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDialogs.h"

#include "platform/WindowFocus.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vdx {

// Runs the file and folder dialogs and remembers, for each purpose, the folder where the last
// accepted one ended. Each dialog gets its start folder, then its request's settings, and runs
// modally; the focus goes back before the result is looked at. Filters are read in pairs, so
// "A|*.a|B|*.b;*.c" gives "A (*.a)" and "B (*.b *.c)", and a last part without a partner is
// dropped.
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return filters;
}

// Strips at most one star and then one dot, in that order, so "*.tar.gz" gives "tar.gz".
QString DefaultSuffix(const QString& defaultExtension)
{
    QString suffix = defaultExtension;
    if (suffix.startsWith(QLatin1Char('*')))
        suffix.remove(0, 1);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save)
{
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is a negative: Qt asks before overwriting unless it is set, so it is cleared only
    // for a save that wants the question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.confirmOverwrite));
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(DefaultSuffix(request.defaultExtension));
    // A preset name with a full path also moves the dialog to that folder, so the start folder has
    // to be set before this.
    if (!request.presetName.isEmpty())
        dialog.selectFile(request.presetName);
}

void ConfigureFolderDialog(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
}

std::optional<QString> QtFileDialogs::openFile(QWidget* parent, const FileDialogRequest& request)
{
    return run(parent, request, false);
}

std::optional<QString> QtFileDialogs::saveFile(QWidget* parent, const FileDialogRequest& request)
{
    return run(parent, request, true);
}

QString QtFileDialogs::startFolder(FileDialogPurpose purpose) const
{
    const auto found = m_lastFolders.find(purpose);
    return found == m_lastFolders.end() ? QString() : found->second;
}

std::optional<QString> QtFileDialogs::chooseFolder(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent);
    const QString start = startFolder(request.purpose);
    dialog.setDirectory(start.isEmpty() ? QDir::homePath() : start);
    ConfigureFolderDialog(dialog, request);
    // Noted before exec(), while the earlier window still has the focus. The guarded pointer
    // matters because that window may be destroyed while the dialog runs.
    const QPointer<QWidget> owner = WindowToRefocus(parent);
    const int result = dialog.exec();
    GiveFocusBack(owner);
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return std::nullopt;
    // Remembers the chosen folder itself, whereas run() remembers the folder around the chosen
    // file. Cancelling leaves the earlier one.
    m_lastFolders[request.purpose] = chosen;
    return chosen;
}

std::optional<QString> QtFileDialogs::run(QWidget* parent, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(parent);
    if (const QString start = startFolder(request.purpose); !start.isEmpty())
        dialog.setDirectory(start);
    ConfigureFileDialog(dialog, request, save);
    const QPointer<QWidget> owner = WindowToRefocus(parent);
    const int result = dialog.exec();
    GiveFocusBack(owner);
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().value(0);
    // A path ending in a slash has no file name and counts as no choice.
    if (chosen.isEmpty() || QFileInfo(chosen).fileName().isEmpty())
        return std::nullopt;
    m_lastFolders[request.purpose] = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace vdx
