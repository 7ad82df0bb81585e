// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "browse/MirrorTreeModel.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MountedMirrorMarks.h"
#include "common/AppFolder.h"
#include "common/AppState.h"
#include "common/FormNumber.h"
#include "lang/LanguageChoice.h"
#include "platform/DesignedForm.h"
#include "platform/NativePath.h"
#include "platform/PlainText.h"
#include "search/MirrorScope.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QTreeView>

namespace vdx {

namespace {

constexpr int kDesignWidth = 7740;
constexpr int kDesignHeight = 5565;

// List1. An item view that gets the focus without a current index takes its
// first row as current; Remove acts on the current entry, so here only the
// user (or a scan that just added a name) chooses one.
class MirrorListView final : public QListView {
public:
    using QListView::QListView;

    // Enter shows the current entry's tree, Delete asks to remove it.
    std::function<void()> onEnter;
    std::function<void()> onDelete;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        const bool hadCurrent = currentIndex().isValid();
        QListView::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->clearCurrentIndex();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const std::function<void()>* command = nullptr;
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            command = &onEnter;
        else if (plain && event->key() == Qt::Key_Delete)
            command = &onDelete;
        if (!command) {
            QListView::keyPressEvent(event);
            return;
        }
        event->accept();
        CallHook(*command);
    }
};

}  // namespace

MainWindow::MainWindow(AppState& state, Platform platform, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_platform(platform)
{
    setObjectName(QStringLiteral("Form%1").arg(NumberOf(FormNumber::Main)));
    setCaption(QStringLiteral("Form1(Vellumdex)"));
    createControls();
    createMenus();
    connectMenuCommands();

    const TwipsScale twips = ScreenScale(*this);
    resize(twips.xToPixels(kDesignWidth), twips.yToPixels(kDesignHeight));
    applyGeometry();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);

    // Created first so that the list, which overlaps it by a few twips,
    // lies on top of it.
    m_splitter = new QFrame(client);
    m_splitter->setObjectName(QStringLiteral("Image1"));
    m_splitter->setCursor(Qt::SizeHorCursor);
    m_splitter->setFrameShadow(QFrame::Plain);
    m_splitter->setLineWidth(1);
    m_splitter->setMouseTracking(true);
    m_splitter->installEventFilter(this);

    m_mirrorList = new MirrorListModel(this);
    auto* list = new MirrorListView(client);
    list->onEnter = [this] { showCurrentMirrorTree(); };
    // Through the menu entry, so that it waits for a reader as Men7 does.
    list->onDelete = [this] {
        if (auto* remove = findChild<QAction*>(QStringLiteral("Men7")))
            remove->trigger();
    };
    m_list = list;
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    FitRowsToAccents(m_list);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);

    m_treeModel = new MirrorTreeModel(this);
    m_tree = new QTreeView(client);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_treeModel->setTexts(&m_state.texts);
    m_tree->setModel(m_treeModel);
    // The name takes the room the sizes leave; they are wide enough for
    // every size text of the locale and can be widened.
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(MirrorTreeModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(MirrorTreeModel::SizeColumn, ColumnWidthFor(m_tree, WidestByteSizeTexts()));
    header->resizeSection(MirrorTreeModel::FilesColumn,
                          ColumnWidthFor(m_tree, {QLocale().toString(9999999)}));
    // Two-digit days and months, and hours past noon, make the widest times.
    header->resizeSection(MirrorTreeModel::ModifiedColumn,
                          ColumnWidthFor(m_tree,
                                         {QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)),
                                                             QLocale::ShortFormat)}));
    // Sorted by name as shown without sorting, until a header is clicked.
    header->setSortIndicator(MirrorTreeModel::NameColumn, Qt::AscendingOrder);
    m_tree->setSortingEnabled(true);
    // Lets a folder of a million files open without measuring each row.
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->viewport()->setMouseTracking(true);
    m_tree->viewport()->installEventFilter(this);

    m_status = new QLineEdit(client);
    m_status->setObjectName(QStringLiteral("Text1"));
    m_status->setReadOnly(true);
    SetGreyBackground(m_status);

    // Shows the list through its marks of mounted mirrors.
    createDriveWatch();
    client->installEventFilter(this);
}

void MainWindow::setHooks(MainWindowHooks hooks)
{
    m_hooks = std::move(hooks);
}

void MainWindow::startUp()
{
    if (m_state.appFolder.empty())
        m_state.appFolder = ProgramFolder();

    const QString language = RememberedLanguage(m_platform.settings);
    CallHook(m_hooks.loadStartupLanguage, LanguageFilePath(EncodeCp1252(language)));

    m_state.baseCaption = EncodeCp1252(caption());
    showListTip();
    setStatusLine(text(kTextStatusStart) + text(kTextStatusReady));
}

void MainWindow::showListTip()
{
    SetPlainToolTip(m_list, DecodeCp1252(text(kTextMirrorListTip)));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The design size includes the frame, known only now.
    const TwipsScale twips = ScreenScale(*this);
    const QSize outer(twips.xToPixels(kDesignWidth), twips.yToPixels(kDesignHeight));
    resize(outer - (frameGeometry().size() - size()));
    // move() places the frame's top left corner.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void MainWindow::endProgram()
{
    m_state.programEnded = true;
    // Modeless dialogs must not keep the program alive, and no further
    // handler may run.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // Leaving a loop that does not run yet would only make the next one
    // return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool MainWindow::programEnded() const
{
    return m_state.programEnded;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    endProgram();
}

std::optional<int> MainWindow::currentMirrorRow() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

void MainWindow::listScannedMirror(std::string name)
{
    const QModelIndex entry = m_marks->index(m_mirrorList->addName(std::move(name)), 0);
    // The selection, which a search or a list export may be limited to,
    // stays as it was.
    m_list->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
    m_list->scrollTo(entry);
    // The scan recorded where it came from.
    refreshMountedMarks();
}

void MainWindow::chooseEntryAt(const QPoint& viewportPosition)
{
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex entry = m_list->indexAt(viewportPosition);
    if (!entry.isValid()) {
        selection->clear();
        return;
    }
    // An entry of a selection of several keeps that selection, as in a file
    // manager; any other entry becomes the only selected one.
    selection->setCurrentIndex(entry,
                               selection->isSelected(entry) ? QItemSelectionModel::NoUpdate
                                                            : QItemSelectionModel::ClearAndSelect);
}

std::vector<MirrorListItem> MainWindow::mirrorListItems() const
{
    std::vector<MirrorListItem> items;
    items.reserve(size_t(m_mirrorList->count()));
    for (const std::string& name : m_mirrorList->names())
        items.push_back({name, false});
    for (const QModelIndex& selected : m_list->selectionModel()->selectedRows())
        items[size_t(selected.row())].selected = true;
    return items;
}

void MainWindow::clearTree()
{
    m_treeModel->clear();
    m_treeMirror.clear();
}

void MainWindow::setStatusLine(const std::string& text)
{
    setStatusLine(DecodeCp1252(text));
}

// For texts that hold a path, which may have characters the code page lacks.
void MainWindow::setStatusLine(const QString& text)
{
    m_status->setText(text);
    // A long status shows its beginning, as a text box does.
    m_status->setCursorPosition(0);
}

QString MainWindow::caption() const
{
    return PlainCaption(this);
}

void MainWindow::setCaption(const QString& caption)
{
    SetPlainCaption(this, caption);
}

const std::string& MainWindow::text(TextId index) const
{
    return m_state.texts.text(index);
}

void MainWindow::inform(const QString& message)
{
    m_platform.messages.inform(this, message);
}

void MainWindow::showNoCatalogue()
{
    m_state.currentCatalogue.clear();
    forgetShownCatalogue();
    setCaption(DecodeCp1252(m_state.baseCaption));
}

void MainWindow::forgetShownCatalogue()
{
    m_mirrorList->clear();
    stopDriveWatch();
    clearTree();
    CallHook(m_hooks.catalogueReplaced);
}

void MainWindow::showCatalogueCaption()
{
    setCaption(DecodeCp1252(m_state.baseCaption) + QStringLiteral(" (") +
               DisplayPath(m_state.currentCatalogue) + QLatin1Char(')'));
}

void MainWindow::showCurrentMirrorTree()
{
    if (const std::optional<int> row = currentMirrorRow())
        CallHook(m_hooks.showMirrorTree, m_mirrorList->nameAt(*row));
}

}  // namespace vdx
