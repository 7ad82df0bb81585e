#include "app/Application.h"

#include "app/AboutBox.h"
#include "app/AppFolder.h"
#include "app/MainWindow.h"
#include "catalogue/CatalogueRewrite.h"
#include "convert/ConverterDialog.h"
#include "lang/MessageText.h"
#include "lang/SettingsDialog.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "reports/CatalogueInfoDialog.h"
#include "reports/ListExportDialog.h"
#include "scan/NewMirrorWizard.h"
#include "scan/ScanProgressWindow.h"
#include "search/SearchDialog.h"
#include "text/CodePage.h"

#include <QDialog>

namespace vdx {

namespace {

const std::string kEnglishFile = "language\\English.lng";

} // namespace

Application::Application(Platform platform, AppState initialState)
    : m_state(std::move(initialState)), m_platform(platform)
{
    m_mainWindow = std::make_unique<MainWindow>(m_state, m_platform);
    m_windows = std::make_unique<NumberedWindows>(*m_mainWindow, m_state);
    m_loader = std::make_unique<LanguageLoader>(m_state, *m_windows);
    makeDialogs();
    connectCommands();
}

Application::~Application() = default;

// Each dialog is made the first time the language loader needs it, which is
// at start-up; its constructor runs its Load handler.
void Application::makeDialogs()
{
    QWidget* owner = m_mainWindow.get();
    m_windows->setFactory(2, [owner] { return new AboutBox(owner); });
    m_windows->setFactory(3, [owner] { return new SearchDialog(owner); });
    m_windows->setFactory(4, [owner] { return new ScanProgressWindow(owner); });
    m_windows->setFactory(5, [owner] { return new NewMirrorWizard(owner); });
    m_windows->setFactory(6, [owner] { return new SettingsDialog(owner); });
    m_windows->setFactory(7, [owner] { return new ConverterDialog(owner); });
    m_windows->setFactory(8, [owner] { return new ListExportDialog(owner); });
    m_windows->setFactory(9, [owner] { return new CatalogueInfoDialog(owner); });
}

void Application::connectCommands()
{
    MainWindowHooks hooks;
    hooks.loadStartupLanguage = [this](const std::string& path) { loadStartupLanguage(path); };
    hooks.showNewMirrorWizard = [this] { showModal(5); };
    hooks.showListExport = [this] { showModeless(8); };
    hooks.showConverter = [this] { showModal(7); };
    hooks.showStatistics = [this] { showModal(9); };
    hooks.showSearch = [this] { showModeless(3); };
    hooks.showSettings = [this] { showModal(6); };
    hooks.showAbout = [this] { showModal(2); };
    m_mainWindow->setHooks(std::move(hooks));
}

void Application::showModal(int formNumber)
{
    if (QWidget* dialog = m_windows->window(formNumber)) {
        // Modal without a nested event loop: the main window takes no input
        // until the dialog is hidden again.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

void Application::showModeless(int formNumber)
{
    if (QWidget* dialog = m_windows->window(formNumber)) {
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

bool Application::startUp()
{
    m_mainWindow->startUp();
    if (m_mainWindow->programEnded())
        return false;
    if (!m_startupNotice.isEmpty())
        m_mainWindow->setStatusLine(m_state.texts.text(kTextStatusStart) + EncodeCp1252(m_startupNotice));
    reportLeftoverBackups();
    return true;
}

// A rewrite that was cut off (the program killed, the power gone) leaves its
// backup copy, which may then be the only whole copy of a catalogue.
void Application::reportLeftoverBackups()
{
    const std::filesystem::path folder = WorkFolder(m_state.appFolder);
    const std::vector<std::filesystem::path> leftovers = FindLeftoverBackups(folder);
    if (leftovers.empty())
        return;
    QString message = TextWithArgument(m_state.texts, kTextLeftoverBackups, DisplayPath(folder));
    message += QLatin1Char('\n');
    for (const std::filesystem::path& copy : leftovers)
        message += QLatin1Char('\n') + DisplayPath(copy);
    m_platform.messages.inform(m_mainWindow.get(), message);
}

bool Application::loadLanguage(const std::string& relativePath, bool atStartUp)
{
    MaybeLanguageFileFailure failure = m_loader->LoadLanguage(relativePath, atStartUp);
    if (failure)
        endWithMessage(QString::fromStdString(failure->message));
    return !failure;
}

// A remembered language whose file has gone falls back to English, and the
// status line says so; without English the program cannot start.
void Application::loadStartupLanguage(const std::string& relativePath)
{
    MaybeLanguageFileFailure failure = m_loader->LoadLanguage(relativePath, true);
    if (failure && failure->fileUnreadable && relativePath != kEnglishFile) {
        MaybeLanguageFileFailure english = m_loader->LoadLanguage(kEnglishFile, true);
        if (!english) {
            m_startupNotice = DecodeCp1252(m_state.texts.text(kTextLanguageFallback))
                                  .replace(QStringLiteral("%1"), DecodeCp1252(relativePath));
            return;
        }
        failure = english;
    }
    if (!failure)
        return;
    QString message = QString::fromStdString(failure->message);
    if (failure->fileUnreadable)
        message = QStringLiteral("Vellumdex cannot start without its language file.\n\n") + message;
    endWithMessage(message);
}

void Application::endWithMessage(const QString& message)
{
    m_platform.messages.inform(nullptr, message);
    m_mainWindow->endProgram();
}

} // namespace vdx
