// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QFileDialog;
class QWidget;

namespace vdx {

// What a file dialog is for. Each purpose starts in the folder where its
// own last dialog ended: choosing a folder to scan does not move where Open
// starts.
enum class FileDialogPurpose {
    Other,
    OpenCatalogue,
    NewCatalogue,
    ScanFolder,
    ConvertSource,
    ConvertTarget,
    ListTarget,
};

// What a command asks of the common file dialog.
struct FileDialogRequest {
    FileDialogPurpose purpose = FileDialogPurpose::Other;
    QString title;
    QString presetName;  // empty: no name preset
    QString filter;  // "Description|*.ext", pairs may repeat: "A|*.a|B|*.b;*.c"
    QString defaultExtension;  // appended to a name without one: "*.bup", ".bup" or "bup"
    bool confirmOverwrite = false;  // save: ask before an existing file is chosen
};

// Open and save dialogs, and a folder chooser. They return the chosen full
// path, or nothing when the user cancelled or chose no name.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // An existing folder; only request.title is used.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const FileDialogRequest& request) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const FileDialogRequest& request) override;

    // Where the next dialog for that purpose starts; empty when none has
    // ended with a choice yet.
    QString startFolder(FileDialogPurpose purpose) const;

private:
    std::optional<QString> run(QWidget* parent, const FileDialogRequest& request, bool save);

    std::map<FileDialogPurpose, QString> m_lastFolders;
};

// "Description|pattern|..." as Qt name filters ("Description (pattern)");
// patterns joined by ";" are separated by blanks.
QStringList QtNameFilters(const QString& filter);

// "*.bup", ".bup" and "bup" all give "bup".
QString DefaultSuffix(const QString& defaultExtension);

// Sets up a dialog for a request. Open dialogs accept a name that does not
// exist yet: the command reports what it cannot open.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save);

// Sets up a dialog that chooses an existing folder.
void ConfigureFolderDialog(QFileDialog& dialog, const FileDialogRequest& request);

}  // namespace vdx
