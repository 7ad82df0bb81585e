// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "common/AppState.h"
#include "lang/TextIds.h"
#include "text/CodePage.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace vdx {

namespace {

// Builds the menu bar and ties its commands to the window's methods and hooks. createMenus gives
// each action an object name and connectMenuCommands looks the action up by it, so createMenus has
// to run first and a name must be spelled alike in both. When an action is triggered, its row in
// the table decides which checks against m_state come before the command itself.
QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// The parent is a plain QWidget so that a command can sit in a menu or directly on the bar. It
// owns the action.
QAction* AddCommand(QWidget* menu, const char* name, const QString& caption,
                    const QKeySequence& shortcut = QKeySequence())
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

constexpr std::optional<TextId> kNoPrecondition = std::nullopt;

}  // namespace

// The calls set the order on screen; the numbers in the names do not follow it, as Men18 stands
// between Men7 and Men15.
void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();

    QMenu* file = AddMenu(bar, "Men0", QStringLiteral("Men0(Arkiv)"));
    AddCommand(file, "Men1", QStringLiteral("Men1(Nytt)"));
    AddCommand(file, "Men2", QStringLiteral("Men2(Öppna)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(file, "Men3", QStringLiteral("Men3(Stäng)"));
    AddCommand(file, "Men4", QStringLiteral("Men4(Avsluta)"), QKeySequence(Qt::CTRL | Qt::Key_X));

    // Kept in a member because a right click in the list pops up this same menu.
    m_toolsMenu = AddMenu(bar, "Men5", QStringLiteral("Men5(Verktyg)"));
    AddCommand(m_toolsMenu, "Men6", QStringLiteral("Men6(Skanna en enhet)"));
    AddCommand(m_toolsMenu, "Men7", QStringLiteral("Men7(Ta bort en spegling)"));
    AddCommand(m_toolsMenu, "Men18", QStringLiteral("Men18(Uppdatera spegling)"));
    AddCommand(m_toolsMenu, "Men15", QStringLiteral("Men15(Skapa listor)"));
    AddCommand(m_toolsMenu, "Men14", QStringLiteral("Men14(konvertera)"));
    AddCommand(m_toolsMenu, "Men16", QStringLiteral("Men16(Databas info)"));
    AddCommand(m_toolsMenu, "Men17", QStringLiteral("Men17(Information om spegling)"));
    AddCommand(m_toolsMenu, "Men19", QStringLiteral("Men19(Hitta dubbletter)"));
    AddCommand(m_toolsMenu, "Men20", QStringLiteral("Men20(Jämför speglingar)"));

    // A command on the bar itself, without a menu of its own.
    AddCommand(bar, "Men13", QStringLiteral("Men13(Sök)"));

    QMenu* settings = AddMenu(bar, "Men8", QStringLiteral("Men8(inställningar)"));
    AddCommand(settings, "Men9", QStringLiteral("Men9(Alternativ)"));

    QMenu* help = AddMenu(bar, "Men10", QStringLiteral("Men10(Hjälp)"));
    AddCommand(help, "Men11", QStringLiteral("Men11(Hjälp)"));
    AddCommand(help, "Men12", QStringLiteral("Men12(Om)"));
}

// To be called once: a second call would connect every action again and run its command twice per
// click.
void MainWindow::connectMenuCommands()
{
    // The dispatch table: the commands that need an open catalogue name the
    // text that refuses them without one. Those that replace or rewrite the
    // catalogue wait while a search or a list export is reading it.
    enum Writes : bool { Reads = false, ChangesCatalogue = true };
    struct MenuCommand {
        const char* menu;
        std::optional<TextId> refusalText;
        Writes writes;
        std::function<void()> run;
    };
    // Rows are matched by name, so their order is free. A row with kNoPrecondition runs its
    // command even when no catalogue is open, and that command has to cope with it.
    const MenuCommand commands[] = {
        {"Men1", kNoPrecondition, ChangesCatalogue, [this] { newCatalogue(); }},
        {"Men2", kNoPrecondition, ChangesCatalogue, [this] { openCatalogueFromDialog(); }},
        {"Men3", kNoPrecondition, ChangesCatalogue, [this] { closeCatalogue(); }},
        {"Men4", kNoPrecondition, Reads, [this] { endProgram(); }},
        {"Men6", kTextScanNeedsCatalogue, ChangesCatalogue,
         [this] { CallHook(m_hooks.showNewMirrorWizard); }},
        {"Men7", kNoPrecondition, ChangesCatalogue, [this] { removeCurrentMirror(); }},
        {"Men18", kNoPrecondition, ChangesCatalogue, [this] { updateCurrentMirror(); }},
        {"Men15", kTextListsNeedCatalogue, Reads, [this] { CallHook(m_hooks.showListExport); }},
        {"Men14", kNoPrecondition, ChangesCatalogue, [this] { CallHook(m_hooks.showConverter); }},
        {"Men16", kTextInfoNeedsCatalogue, Reads, [this] { CallHook(m_hooks.showStatistics); }},
        {"Men17", kNoPrecondition, Reads, [this] { showCurrentMirrorInformation(); }},
        {"Men19", kTextDupesNeedCatalogue, Reads, [this] { CallHook(m_hooks.showDuplicates); }},
        {"Men20", kTextCompareNeedsCatalogue, Reads, [this] { CallHook(m_hooks.showComparison); }},
        {"Men13", kTextSearchNeedsCatalogue, Reads, [this] { CallHook(m_hooks.showSearch); }},
        {"Men9", kNoPrecondition, Reads, [this] { CallHook(m_hooks.showSettings); }},
        {"Men11", kNoPrecondition, Reads, [this] { CallHook(m_hooks.showHelp); }},
        {"Men12", kNoPrecondition, Reads, [this] { CallHook(m_hooks.showAbout); }},
    };
    for (const MenuCommand& command : commands) {
        // The search goes through all levels, so it finds actions in the menus as well as the one
        // on the bar. A name without an action gives null, and the command would then stay
        // unconnected.
        auto* action = findChild<QAction*>(QLatin1String(command.menu));
        // The row is copied into the lambda because the table is local and gone by the time an
        // action is triggered. m_state is read at each trigger, not now.
        connect(action, &QAction::triggered, this, [this, command] {
            // This check comes first: Men6 without a catalogue names the missing catalogue and
            // never gets to the text about waiting.
            if (command.refusalText && !m_state.catalogueOpen()) {
                inform(DecodeCp1252(text(*command.refusalText)));
                return;
            }
            // While a search reads the catalogue, Men3 is told to wait, but Men4 and the other
            // Reads rows go ahead.
            if (command.writes == ChangesCatalogue && m_state.catalogueBeingRead()) {
                inform(DecodeCp1252(text(kTextWaitForReader)));
                return;
            }
            command.run();
        });
    }
}

}  // namespace vdx
