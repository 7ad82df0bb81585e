// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"

#include "app/AboutBox.h"
#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "common/AppFolder.h"
#include "common/UserFolders.h"
#include "convert/ConverterDialog.h"
#include "io/FileCommit.h"
#include "io/WorkFiles.h"
#include "lang/LanguageChoice.h"
#include "lang/MessageText.h"
#include "lang/SettingsDialog.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "reports/CatalogueInfoDialog.h"
#include "reports/ListExportDialog.h"
#include "reports/MirrorInfoDialog.h"
#include "scan/NewMirrorWizard.h"
#include "scan/ScanProgressWindow.h"
#include "scan/UpdateSummaryDialog.h"
#include "search/CompareDialog.h"
#include "search/DuplicatesDialog.h"
#include "search/SearchDialog.h"
#include "text/CodePage.h"

#include <QDialog>

namespace vdx {

// Members are built in dependency order: the main window borrows m_state, the numbered windows
// borrow the main window, and the loader and help viewer borrow those. makeDialogs only registers
// factories, and connectCommands then hands the main window its commands. Both must run before
// startUp, whose language loading needs the dialogs.
Application::Application(Platform platform, AppState initialState)
    : m_state(std::move(initialState)), m_platform(platform)
{
    // Qt's per-user folders get the program's one folder name, not two levels.
    NameProgramForUserFolders();
    // The windows receive m_state itself, so a change made through one is seen by the others. It
    // is declared first in the class and therefore outlives them.
    m_mainWindow = std::make_unique<MainWindow>(m_state, m_platform);
    m_windows = std::make_unique<NumberedWindows>(*m_mainWindow, m_state);
    m_loader = std::make_unique<LanguageLoader>(m_state, *m_windows);
    m_help = new HelpViewer(
        m_state, m_platform, [this](const std::string& text) { m_mainWindow->setStatusLine(text); },
        m_mainWindow.get());
    makeDialogs();
    connectCommands();
}

// Defaulted here because the header only forward-declares MainWindow, and unique_ptr needs the
// complete type to delete it. Members go in reverse order: the loader, then the numbered windows,
// then the main window with the help viewer it owns. Declaring a destructor also rules out an
// implicit move, so the `this` captured by hooks and factories stays valid.
Application::~Application() = default;

// The mirror list and the tree, for the windows that list entries of mirrors.
SearchDialogHooks Application::mainWindowHooksForHits()
{
    // The hooks ask the main window at each call instead of keeping a list, so a dialog sees the
    // mirrors as they are at that moment.
    SearchDialogHooks hooks;
    hooks.mirrorList = [this] { return m_mainWindow->mirrorListItems(); };
    hooks.showMirrorTree = [this](const std::string& mirrorName, const std::string& nodeKey,
                                  const std::string& original) {
        m_mainWindow->showMirrorTree(mirrorName, nodeKey, original);
    };
    return hooks;
}

// Each dialog is made the first time the language loader needs it, which is
// at start-up; its constructor runs its Load handler.
void Application::makeDialogs()
{
    // The factories run after this function has returned, so they capture the pointer by value.
    QWidget* owner = m_mainWindow.get();
    m_windows->setFactory(FormNumber::About, [owner] { return new AboutBox(owner); });
    m_windows->setFactory(FormNumber::Search, [this, owner] {
        auto* search = new SearchDialog(m_state, m_platform, owner);
        search->setHooks(mainWindowHooksForHits());
        return search;
    });
    m_windows->setFactory(FormNumber::ScanProgress, [this, owner] {
        ScanWindowHooks hooks;
        hooks.mainWindow = m_mainWindow.get();
        hooks.listScannedMirror = [this](const std::string& name) { m_mainWindow->listScannedMirror(name); };
        hooks.setStatusLine = [this](const std::string& text) { m_mainWindow->setStatusLine(text); };
        return new ScanProgressWindow(m_state, m_platform, std::move(hooks), owner);
    });
    m_windows->setFactory(FormNumber::NewMirror, [this, owner] {
        // The wizard does not scan by itself. Its start handler passes the order, and the wizard
        // too, to the progress window; both are captured as plain pointers and must exist whenever
        // the handler is called.
        ScanProgressWindow* progress = m_windows->window<ScanProgressWindow>();
        auto* wizard = new NewMirrorWizard(m_state, m_platform, m_mainWindow->mirrorList(), owner);
        wizard->setStartHandler(
            [progress, wizard](const ScanOrder& order) { progress->Starta(order, *wizard); });
        return wizard;
    });
    m_windows->setFactory(FormNumber::Settings, [this, owner] {
        SettingsDialog::Hooks hooks;
        // Passing false marks a switch in mid-run: a file that cannot be read then gives a message
        // and keeps the current language, where true would end the program.
        hooks.loadLanguage = [this](const std::string& path) { return loadLanguage(path, false); };
        hooks.showListTip = [this] { m_mainWindow->showListTip(); };
        return new SettingsDialog(m_state, m_platform, std::move(hooks), owner);
    });
    // This variant takes QString, while the hooks above pass std::string. Two factories copy it,
    // so it may go out of scope when this function returns.
    const auto setStatusLine = [this](const QString& text) { m_mainWindow->setStatusLine(text); };
    m_windows->setFactory(FormNumber::Converter, [this, owner, setStatusLine] {
        auto* converter = new ConverterDialog(m_state, m_platform, owner);
        converter->setStatusHook(setStatusLine);
        return converter;
    });
    m_windows->setFactory(FormNumber::ListExport, [this, owner, setStatusLine] {
        auto* lists = new ListExportDialog(
            m_state, m_platform, [this] { return m_mainWindow->mirrorListItems(); }, owner);
        lists->setStatusHook(setStatusLine);
        return lists;
    });
    m_windows->setFactory(FormNumber::UpdateSummary, [this, owner] {
        // The update dialog prepares its work through the same progress window that the new-mirror
        // wizard starts. The request is moved along, so the caller's copy is given up.
        ScanProgressWindow* progress = m_windows->window<ScanProgressWindow>();
        UpdateHooks hooks;
        hooks.mainWindow = m_mainWindow.get();
        hooks.prepare = [progress](UpdateRequest request) {
            return progress->PrepareUpdate(std::move(request));
        };
        hooks.mirrorUpdated = [this](const std::string& name) { m_mainWindow->showMirrorTree(name, {}); };
        hooks.setStatusLine = [this](const std::string& text) { m_mainWindow->setStatusLine(text); };
        return new UpdateSummaryDialog(m_state, m_platform, std::move(hooks), owner);
    });
    m_windows->setFactory(FormNumber::Compare, [this, owner] {
        auto* compare = new CompareDialog(m_state, m_platform, owner);
        CompareDialogHooks hooks;
        hooks.mirrorList = [this] { return m_mainWindow->mirrorListItems(); };
        hooks.showMirrorTree = [this](const std::string& mirrorName, const std::string& nodeKey) {
            m_mainWindow->showMirrorTree(mirrorName, nodeKey);
        };
        compare->setHooks(std::move(hooks));
        return compare;
    });
    m_windows->setFactory(FormNumber::CatalogueInfo,
                          [this, owner] { return new CatalogueInfoDialog(m_state, m_platform, owner); });
    m_windows->setFactory(FormNumber::MirrorInfo,
                          [this, owner] { return new MirrorInfoDialog(m_state, m_platform, owner); });
    m_windows->setFactory(FormNumber::Duplicates, [this, owner] {
        auto* duplicates = new DuplicatesDialog(m_state, m_platform, owner);
        duplicates->setHooks(mainWindowHooksForHits());
        return duplicates;
    });
}

// Fills one set of hooks and moves it into the main window in a single step. The main window thus
// needs to know no dialog class: a command calls a hook, and the hook finds the dialog by its
// number or class.
void Application::connectCommands()
{
    MainWindowHooks hooks;
    hooks.loadStartupLanguage = [this](const std::string& path) { loadStartupLanguage(path); };
    hooks.showMirrorTree = [this](const std::string& mirrorName) {
        m_mainWindow->showMirrorTree(mirrorName, {});
    };
    hooks.showNewMirrorWizard = [this] { showModal(FormNumber::NewMirror); };
    hooks.showListExport = [this] { showModeless(FormNumber::ListExport); };
    hooks.showConverter = [this] { showModal(FormNumber::Converter); };
    hooks.showStatistics = [this] { showModal(FormNumber::CatalogueInfo); };
    hooks.showMirrorInformation = [this](const std::string& mirrorName) {
        // The mirror is filled in before the dialog appears. Without a dialog nothing is filled or
        // shown.
        if (MirrorInfoDialog* info = window<MirrorInfoDialog>()) {
            info->showMirror(mirrorName);
            showModal(FormNumber::MirrorInfo);
        }
    };
    // Drops what the dialogs hold from the previous catalogue. The lookup goes through
    // existingWindow, and qobject_cast turns null into null, so an absent dialog is skipped. The
    // comparison is hidden as well as emptied.
    hooks.catalogueReplaced = [this] {
        if (auto* search = qobject_cast<SearchDialog*>(m_windows->existingWindow(FormNumber::Search)))
            search->forgetHits();
        if (auto* duplicates =
                qobject_cast<DuplicatesDialog*>(m_windows->existingWindow(FormNumber::Duplicates)))
            duplicates->forget();
        if (auto* compare = qobject_cast<CompareDialog*>(m_windows->existingWindow(FormNumber::Compare))) {
            compare->forget();
            compare->hide();
        }
    };
    hooks.showSearch = [this] {
        if (SearchDialog* search = window<SearchDialog>())
            search->returnAboveOwner();
        showModeless(FormNumber::Search);
    };
    hooks.showDuplicates = [this] { showModeless(FormNumber::Duplicates); };
    hooks.showComparison = [this] {
        // start() decides whether there is a comparison to show; when it returns false the dialog
        // stays as it was.
        if (CompareDialog* compare = window<CompareDialog>(); compare && compare->start())
            showModeless(FormNumber::Compare);
    };
    hooks.showSettings = [this] {
        // showModal returns at once, so the explanation follows while the settings dialog is
        // already on the screen, not after it has been closed.
        showModal(FormNumber::Settings);
        if (SettingsDialog* settings = window<SettingsDialog>())
            settings->explainEmptyList();
    };
    hooks.showHelp = [this] { showHelp(); };
    hooks.showAbout = [this] { showModal(FormNumber::About); };
    hooks.updateMirror = [this](const std::string& mirrorName) {
        // Only Start is called here; unlike the other commands, this one does not show the dialog
        // itself.
        if (UpdateSummaryDialog* update = window<UpdateSummaryDialog>())
            update->Start(mirrorName);
    };
    m_mainWindow->setHooks(std::move(hooks));
}

// Modal without a nested event loop: the main window takes no input until
// the dialog is hidden again.
void Application::showModal(FormNumber form)
{
    showWindow(form, Qt::ApplicationModal);
}

void Application::showModeless(FormNumber form)
{
    showWindow(form, Qt::NonModal);
}

// The modality is set before show() because Qt ignores a change on a visible window until it is
// hidden and shown again. For a dialog that is already open, raise() and activateWindow() bring it
// to the front. A form without a window is ignored.
void Application::showWindow(FormNumber form, Qt::WindowModality modality)
{
    if (QWidget* dialog = m_windows->window(form)) {
        dialog->setWindowModality(modality);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

bool Application::startUp()
{
    m_mainWindow->startUp();
    // Loading the start-up language can end the program through endWithMessage, so this is tested
    // before anything more is shown.
    if (m_mainWindow->programEnded())
        return false;
    // The notice was stored by loadStartupLanguage and is shown only now, after the main window's
    // own start-up. It is kept as QString and encoded here to join the code-page bytes of the
    // texts.
    if (!m_startupNotice.isEmpty())
        m_mainWindow->setStatusLine(m_state.texts.text(kTextStatusStart) + EncodeCp1252(m_startupNotice));
    reportLeftoverBackups();
    return true;
}

// A change that was cut off (the program killed, the power gone) while it
// rewrote a catalogue in place leaves its backup copy, which may then be
// the only whole copy of that catalogue. Each is named with its catalogue.
void Application::reportLeftoverBackups()
{
    // Without a work folder there is nothing to search, and start-up goes on without a message.
    const Expected<std::filesystem::path> folder = PrivateWorkFolder();
    if (!folder)
        return;
    const std::vector<LeftoverBackup> leftovers = FindLeftoverBackups(*folder);
    if (leftovers.empty())
        return;
    QString message = TextWithArgument(m_state.texts, kTextLeftoverBackups, DisplayPath(*folder));
    // This line end and the one before each entry leave a blank line under the heading: two
    // leftovers give the heading, an empty line and two lines of paths.
    message += QLatin1Char('\n');
    for (const LeftoverBackup& leftover : leftovers) {
        message += QLatin1Char('\n');
        // An empty original means the catalogue is not known, so the copy is listed by its own
        // path alone.
        if (leftover.original.empty())
            message += DisplayPath(leftover.copy);
        else
            message += TextWithArgument(m_state.texts, kTextLeftoverBackupOf, DisplayPath(leftover.copy))
                           .replace(QStringLiteral("%2"), DisplayPath(leftover.original));
    }
    m_platform.messages.inform(m_mainWindow.get(), message);
}

bool Application::loadLanguage(const std::string& relativePath, bool atStartUp)
{
    // MaybeError holds a value on failure, so an empty one means success. Qt's own translations
    // follow only then and cannot run ahead of the program's texts.
    MaybeError failure = m_loader->LoadLanguage(relativePath, atStartUp);
    if (!failure) {
        m_qtTranslations.follow(relativePath);
        return true;
    }
    // A file that cannot be read fails before anything is applied: a switch
    // to it leaves the program whole in the language it had.
    if (failure->kind == Error::Kind::Unreadable && !atStartUp) {
        // The texts are still those of the language in use, so the message appears in that
        // language.
        m_platform.messages.inform(
            m_mainWindow.get(), MessageWithDetail(m_state.texts, kTextLanguageNotChanged, failure->message));
        return false;
    }
    endWithMessage(QString::fromStdString(failure->message));
    return false;
}

void Application::showHelp()
{
    m_help->open();
}

// A remembered language whose file has gone falls back to English, and the
// status line says so; without English the program cannot start.
void Application::loadStartupLanguage(const std::string& relativePath)
{
    const std::string englishFile = LanguageFilePath(kEnglishLanguage);
    MaybeError failure = m_loader->LoadLanguage(relativePath, true);
    // The comparison with the English file avoids trying the same file twice. Only an unreadable
    // file leads to the fallback; a file that fails in another way ends the program.
    if (failure && failure->kind == Error::Kind::Unreadable && relativePath != englishFile) {
        MaybeError english = m_loader->LoadLanguage(englishFile, true);
        if (!english) {
            m_qtTranslations.follow(englishFile);
            // The text is taken after English has loaded, so the notice is in English and names
            // the file that was wanted.
            m_startupNotice = DecodeCp1252(m_state.texts.text(kTextLanguageFallback))
                                  .replace(QStringLiteral("%1"), DecodeCp1252(relativePath));
            return;
        }
        // From here on the English file's failure is the one reported. With both files missing,
        // the message therefore speaks of the English one.
        failure = english;
    }
    if (!failure) {
        // Standard buttons and file dialogs speak the captions' language.
        m_qtTranslations.follow(relativePath);
        return;
    }
    QString message = QString::fromStdString(failure->message);
    // The sentence is fixed in the code because no language file has supplied it. Other kinds of
    // failure show their own message alone.
    if (failure->kind == Error::Kind::Unreadable)
        message = QStringLiteral("Vellumdex cannot start without its language file.\n\n") + message;
    endWithMessage(message);
}

// The message has no owner window, and it is given before endProgram. startUp learns of the end
// through programEnded.
void Application::endWithMessage(const QString& message)
{
    m_platform.messages.inform(nullptr, message);
    m_mainWindow->endProgram();
}

}  // namespace vdx
