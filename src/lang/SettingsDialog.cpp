// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/SettingsDialog.h"

#include "common/AppFolder.h"
#include "common/AppState.h"
#include "io/LineReader.h"
#include "lang/LanguageChoice.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "text/CodePage.h"

#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign SettingsDialog::Design()
{
    // Controls that name a frame are placed relative to it, the others relative to the form. The
    // OK button sits in the middle: 1853 + 975 / 2 is about 2340, half the form's width of 4680.
    // The control names are also lookup keys, for the constructor here and for captions set by a
    // language file, so a renamed control has to be renamed there too.
    return {kForm, "Inställningar", 4680, 4215, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 4455, 1215}, "Språk"},
        {ControlKind::Label, "Label1", "Frame1", {120, 240, 1455, 855}, "Välj ett språk ifrån listan som passar dig bäst:"},
        {ControlKind::ListBox, "List1", "Frame1", {1680, 240, 2655, 840}, ""},
        // The update check: disabled when made, and nothing enables it.
        {ControlKind::Frame, "Frame2", "", {120, 1440, 4455, 2175}, "Sök efter ny ver. av Vellumdex", kDisabled},
        {ControlKind::Label, "Label2", "Frame2", {120, 240, 4215, 735},
         "Denna function kräver att du har en internet anslutning. Om du använder modem, koppla upp innan du uppdaterar.",
         0, qRgb(128, 128, 128)},
        {ControlKind::TextBox, "Text1", "Frame2", {120, 1080, 2895, 975}, "", kMultiLine | kLocked | kGreyBackground},
        {ControlKind::Button, "Command2", "Frame2", {3120, 1080, 1215, 975}, "", kDisabled},
        {ControlKind::NonVisual, "Inet1", "Frame2", {}, ""},
        {ControlKind::Button, "Command1", "", {1853, 3720, 975, 375}, "OK", kDefaultButton},
    }};
}
// clang-format on

SettingsDialog::SettingsDialog(AppState& state, Platform platform, Hooks hooks, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform), m_hooks(std::move(hooks))
{
    m_languageList = control<QListView>("List1");
    // Parented to the dialog because setModel() does not take ownership of the model.
    m_model = new QStringListModel(this);
    m_languageList->setModel(m_model);
    m_languageList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* update = control<QPushButton>("Command2");
    update->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    update->setIconSize(QSize(32, 32));

    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &SettingsDialog::accept);
    setCloseButton(control<QPushButton>("Command1"));
    // Comes last because it fills m_model, which has to exist by then.
    readLanguageIndex();
}

// One name per line, taken whole: an empty line is an empty name.
void SettingsDialog::readLanguageIndex()
{
    const std::filesystem::path index = ResolveInFolder(m_state.appFolder, "Language\\alllngs.dat");
    LineReader reader;
    // A missing index does not stop the dialog from being made; the reason is kept until
    // explainEmptyList() is called.
    if (MaybeError error = reader.open(index)) {
        m_indexProblem = error->message;
        return;
    }
    QStringList shown;
    std::string_view line;
    while (reader.next(line)) {
        // The raw bytes go into m_names and the decoded text into the list, one of each per line,
        // so row N is the same language in both. accept() relies on this: sorting or filtering
        // only one of them would load the wrong file.
        m_names.emplace_back(line);
        shown << DecodeCp1252(line);
    }
    m_model->setStringList(shown);
    // After a read error part way through, the names read so far stay usable, and
    // explainEmptyList() keeps quiet because the list is not empty.
    if (reader.error())
        m_indexProblem = reader.error()->message;
    else if (m_names.empty())
        m_indexProblem = "The language list \"" + index.string() + "\" is empty";
}

void SettingsDialog::explainEmptyList()
{
    if (m_names.empty() && m_indexProblem)
        m_platform.messages.inform(this,
                                   MessageWithDetail(m_state.texts, kTextNoLanguageList, *m_indexProblem));
}

void SettingsDialog::accept()
{
    // Hiding keeps the dialog and its list, so the index is not read again the next time it is
    // shown.
    hide();
    const QModelIndexList selected = m_languageList->selectionModel()->selectedIndexes();
    // Single selection gives at most one index, so front() is the choice. With nothing selected,
    // no language is loaded or remembered.
    if (!selected.isEmpty()) {
        const std::string name = m_names.at(size_t(selected.front().row()));
        // The choice is remembered only once its file has been applied.
        if (m_hooks.loadLanguage && m_hooks.loadLanguage(LanguageFilePath(name)))
            RememberLanguage(m_platform.settings, DecodeCp1252(name));
    }
    // Runs whether or not a language was loaded.
    if (m_hooks.showListTip)
        m_hooks.showListTip();
}

}  // namespace vdx
