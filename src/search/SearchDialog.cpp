// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchDialog.h"

#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "search/AsidePlacement.h"
#include "search/SearchCatalogue.h"
#include "search/SearchHitsModel.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace vdx {

namespace {

// The outer height the dialog always returns to, in twips.
constexpr int kDialogHeight = 6675;
// The right margin of the frame and the hit list, in twips.
constexpr int kRightMargin = 240;
// How often a running search shows the hits found so far, once the list
// holds more rows than a quick layout takes.
constexpr qint64 kShowHitsEveryMs = 250;
constexpr int kRowsShownAtEachMirror = 20000;

}  // namespace

// The designed places in twips, one control per line.
// clang-format off
FormDesign SearchDialog::Design()
{
    return {kForm, "Form3", 7350, 6270, true, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 7095, 1290}, "Sök"},
        {ControlKind::TextBox, "Text1", "Frame1", {120, 285, 5655, 285}, ""},
        {ControlKind::Button, "Command1", "Frame1", {5880, 240, 1095, 375}, "Sök", kDefaultButton},
        {ControlKind::Button, "Command3", "Frame1", {5880, 240, 1095, 375}, "avbryt", kHidden},
        {ControlKind::Label, "Label1", "Frame1", {120, 600, 1215, 225}, "Sök i:"},
        {ControlKind::OptionButton, "Option1", "Frame1", {720, 600, 1815, 255}, "Alla speglingar", kChosen},
        {ControlKind::OptionButton, "Option2", "Frame1", {2640, 600, 3015, 255}, "Sök ändast i markerade speglingar"},
        {ControlKind::Label, "Label5", "Frame1", {120, 975, 855, 225}, "Minst:"},
        {ControlKind::TextBox, "Text2", "Frame1", {1020, 930, 1215, 285}, ""},
        {ControlKind::Label, "Label6", "Frame1", {2400, 975, 855, 225}, "Högst:"},
        {ControlKind::TextBox, "Text3", "Frame1", {3300, 930, 1215, 285}, ""},
        {ControlKind::DriveList, "Combo1", "Frame1", {4680, 915, 1095, 315}, ""},
        {ControlKind::Label, "Label2", "", {120, 1440, 1695, 195}, "Antal hittade filer:", kAutoSize},
        {ControlKind::Label, "Label3", "", {1800, 1440, 5415, 255}, "0"},
        {ControlKind::Table, "List1", "", {120, 1680, 7095, 3600}, ""},
        {ControlKind::Label, "Label4", "", {120, 5400, 7095, 255}, "Label4"},
        {ControlKind::Button, "Command2", "", {3120, 5760, 1095, 375}, "OK"},
    }};
}
// clang-format on

SearchDialog::SearchDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    m_searchFrame = control<QGroupBox>("Frame1");
    m_pattern = control<QLineEdit>("Text1");
    m_cancel = control<QPushButton>("Command3");
    m_ok = control<QPushButton>("Command2");
    m_allMirrors = control<QRadioButton>("Option1");
    m_selectedMirrors = control<QRadioButton>("Option2");
    m_count = control<QLabel>("Label3");
    m_list = control<QTreeView>("List1");
    m_atLeast = control<QLineEdit>("Text2");
    m_atMost = control<QLineEdit>("Text3");
    m_sizeUnit = control<QComboBox>("Combo1");
    fillSizeUnits();

    m_hits = new SearchHitsModel(this);
    m_hits->setTexts(&m_state.texts);
    m_list->setModel(m_hits);
    // The hit takes the room the size and the mirror leave.
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(SearchHitsModel::HitColumn, QHeaderView::Stretch);
    const int sizeWidth = ColumnWidthFor(m_list, WidestByteSizeTexts());
    header->resizeSection(SearchHitsModel::SizeColumn, sizeWidth);
    header->resizeSection(SearchHitsModel::MirrorColumn, 2 * sizeWidth);
    // The catalogue's order until a header is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_copy = new QAction(this);
    m_copy->setObjectName(QStringLiteral("CopyHits"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(m_copy);
    connect(m_copy, &QAction::triggered, this, &SearchDialog::copySelectedHits);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &SearchDialog::showHitMenu);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_cancel->setMouseTracking(true);
    m_cancel->installEventFilter(this);

    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &SearchDialog::search);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_state.cancelRequested = true; });
    connect(m_ok, &QPushButton::clicked, this, &QWidget::hide);
    // Disabled while a search runs, so Escape then leaves the dialog open.
    setCloseButton(m_ok);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::setHooks(SearchDialogHooks hooks)
{
    m_hooks = std::move(hooks);
}

void SearchDialog::search()
{
    // One search at a time: a second press while one runs (Enter, handled
    // when the queue runs) would empty the list the first is filling.
    if (m_searching || !m_state.catalogueOpen())
        return;
    const std::optional<SizeBounds> sizes = typedSizeBounds();
    if (!sizes)
        return;
    m_state.cancelRequested = false;
    m_hits->clear();
    showSearching(true);

    // The box keeps what was typed, also characters the code page lacks,
    // which original names can hold.
    const QString typed = WrapTypedPattern(m_pattern->text());
    const std::string pattern = WrapSearchPattern(EncodeCp1252(m_pattern->text()));
    m_pattern->setText(typed);
    const std::optional<QString> failure = readCatalogue(pattern, *sizes, typed);

    showSearching(false);
    // A sort chosen before holds for the new hits too.
    if (m_list->header()->sortIndicatorSection() >= 0)
        m_hits->sort(m_list->header()->sortIndicatorSection(), m_list->header()->sortIndicatorOrder());
    showCount();
    if (failure)
        m_platform.messages.inform(this, *failure);
}

void SearchDialog::fillSizeUnits()
{
    const int chosen = std::max(m_sizeUnit->currentIndex(), 0);
    m_sizeUnit->clear();
    for (TextId unit : {kTextSizeUnitBytes, kTextSizeUnitKb, kTextSizeUnitMb, kTextSizeUnitGb})
        m_sizeUnit->addItem(DisplayText(m_state.texts, unit));
    m_sizeUnit->setCurrentIndex(chosen);
}

std::optional<SizeBounds> SearchDialog::typedSizeBounds()
{
    // The unit choice in the order of the list.
    static constexpr std::string_view kUnitLetters[] = {"", "K", "M", "G"};
    const std::string_view unit = kUnitLetters[std::clamp(m_sizeUnit->currentIndex(), 0, 3)];
    SizeBounds sizes;
    const std::pair<QLineEdit*, std::optional<uint64_t>*> boxes[] = {{m_atLeast, &sizes.atLeast},
                                                                     {m_atMost, &sizes.atMost}};
    for (const auto& [box, bound] : boxes) {
        QString typed = box->text().trimmed();
        if (typed.isEmpty())
            continue;
        typed.replace(QLocale().decimalPoint(), QStringLiteral("."));
        *bound = ParseByteSize(typed.toStdString() + std::string(unit));
        if (!*bound) {
            m_platform.messages.inform(this, TextWithArgument(m_state.texts, kTextSizeInvalid, box->text()));
            box->setFocus();
            return std::nullopt;
        }
    }
    if (!sizes.valid()) {
        m_platform.messages.inform(this, DisplayText(m_state.texts, kTextSizeRangeCrossed));
        m_atLeast->setFocus();
        return std::nullopt;
    }
    return sizes;
}

std::optional<QString> SearchDialog::readCatalogue(const std::string& pattern, const SizeBounds& sizes,
                                                   const QString& typed)
{
    if (Expected<WildcardPattern> valid = CompileSearchPattern(pattern); !valid)
        return MessageWithDetail(m_state.texts, kTextInvalidPattern, valid.error().message);

    // New, Open, Close and the rewrites wait while this reader lets the
    // event queue run.
    CatalogueReading reading(m_state);
    setCursor(Qt::WaitCursor);
    QElapsedTimer shown;
    const SearchHooks hooks{WindowReadingHooks(
                                m_state, m_platform.events,
                                [this] {
                                    return m_allMirrors->isChecked() ? MirrorScope::AllMirrors
                                                                     : MirrorScope::SelectedMirrors;
                                },
                                m_hooks.mirrorList),
                            [this, &shown] {
                                // The view lays out every row it was told about
                                // each time, so once the list is long a search
                                // tells it a few times a second, not at every mirror.
                                if (m_hits->rowCount() < kRowsShownAtEachMirror || !shown.isValid() ||
                                    shown.elapsed() >= kShowHitsEveryMs) {
                                    m_hits->showAdded();
                                    shown.start();
                                }
                            },
                            sizes, &m_originals.of(m_state.currentCatalogue), typed};
    const Expected<bool> searched = SearchCatalogue(m_state.currentCatalogue, pattern, hooks, m_hits->hits());
    m_hits->showAdded();
    unsetCursor();
    if (!searched)
        return MessageWithDetail(m_state.texts, kTextCatalogueUnreadable, searched.error().message);
    return std::nullopt;
}

void SearchDialog::showSearching(bool searching)
{
    m_searching = searching;
    m_cancel->setVisible(searching);
    m_ok->setEnabled(!searching);
    m_allMirrors->setEnabled(!searching);
    m_selectedMirrors->setEnabled(!searching);
    for (QWidget* sizeBox : std::initializer_list<QWidget*>{m_atLeast, m_atMost, m_sizeUnit})
        sizeBox->setEnabled(!searching);
}

void SearchDialog::forgetHits()
{
    m_hits->clear();
    showCount();
}

void SearchDialog::showCount()
{
    const QLocale locale;
    m_count->setText(
        TextWithArgument(m_state.texts, kTextHitCountWithSize, QString::number(m_hits->rowCount()))
            .replace(QStringLiteral("%2"), ByteSizeText(m_hits->hits().totalBytes())));
}

void SearchDialog::showHitMenu(const QPoint& viewportPosition)
{
    m_copy->setText(DisplayText(m_state.texts, kTextCopyHits));
    m_copy->setEnabled(m_list->selectionModel()->hasSelection());
    delete m_hitMenu;
    m_hitMenu = new QMenu(this);
    m_hitMenu->setObjectName(QStringLiteral("HitMenu"));
    m_hitMenu->addAction(m_copy);
    m_hitMenu->popup(m_list->viewport()->mapToGlobal(viewportPosition));
}

void SearchDialog::copySelectedHits()
{
    std::vector<int> rows;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        rows.push_back(row.row());
    if (!rows.empty())
        QGuiApplication::clipboard()->setText(m_hits->linesOf(rows));
}

void SearchDialog::showDoubleClickedHit()
{
    // Hits outlive no catalogue; this guards against one left over anyway.
    if (!m_state.catalogueOpen())
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int row = selected.front().row();
    const SplitHit split = SplitSearchHit(m_hits->hitAt(row));
    if (!m_hooks.showMirrorTree)
        return;
    const std::string* original = m_hits->originalAt(row);
    // Before the tree is built: building it brings the main window forward.
    stepAsideFromOwner();
    m_hooks.showMirrorTree(split.mirrorName, split.nodeKey, original ? *original : std::string());
}

void SearchDialog::stepAsideFromOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || !isVisible() || !owner->screen())
        return;
    const std::optional<QPoint> aside =
        PlaceAside(owner->screen()->availableGeometry(), owner->frameGeometry(), frameGeometry());
    if (aside) {
        if (*aside != frameGeometry().topLeft())
            move(*aside);  // places the frame
        return;
    }
    if (m_behindOwner)
        return;
    // A window manager keeps a dialog above the window that owns it; as a
    // plain window of its own it can go behind. Changing the kind hides it.
    m_flagsAboveOwner = windowFlags();
    m_behindOwner = true;
    setWindowFlags((m_flagsAboveOwner & ~Qt::WindowType_Mask) | Qt::Window);
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    lower();
    // A window manager may still give the focus to the window it maps again
    // after the main window took it; the main window takes it back once the
    // dialog is on the screen.
    m_focusBackTo = owner;
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

void SearchDialog::returnAboveOwner()
{
    if (!m_behindOwner)
        return;
    m_behindOwner = false;
    const bool shown = isVisible();
    setWindowFlags(m_flagsAboveOwner);
    if (shown)
        show();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_focusBackTo &&
        windowHandle()->isExposed()) {
        m_focusBackTo->raise();
        m_focusBackTo->activateWindow();
        m_focusBackTo = nullptr;
    }
    if (watched == m_cancel && event->type() == QEvent::MouseMove) {
        // The dialog shows the busy pointer while it searches; its cancel
        // button must not look busy.
        m_cancel->setCursor(Qt::ArrowCursor);
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick &&
               static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
        showDoubleClickedHit();
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        // Enter on a hit shows it, as a double-click does, instead of
        // pressing the default button (a new search).
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            showDoubleClickedHit();
            return true;
        }
    }
    return DesignedForm::eventFilter(watched, event);
}

void SearchDialog::resizeEvent(QResizeEvent* event)
{
    DesignedForm::resizeEvent(event);
    layOut();
}

// The frame and the hit list follow the width, the OK button stays centred,
// and the height always returns to its designed value. Sizes are the outer
// ones, frame included.
void SearchDialog::layOut()
{
    const TwipsScale twips = ScreenScale(*this);
    const QSize frame = frameGeometry().size() - size();
    const double outerWidth = twips.xToTwips(frameGeometry().width());

    for (QWidget* widget : std::initializer_list<QWidget*>{m_searchFrame, m_list}) {
        const double left = twips.xToTwips(widget->x());
        widget->resize(std::max(0, twips.xToPixels(outerWidth - left - kRightMargin)), widget->height());
    }
    m_ok->move(twips.xToPixels(outerWidth / 2 - twips.xToTwips(m_ok->width()) / 2), m_ok->y());

    const int height = twips.yToPixels(kDialogHeight) - frame.height();
    if (this->height() != height)
        resize(width(), height);
}

void SearchDialog::showEvent(QShowEvent* event)
{
    // The language may have changed since the dialog was last shown.
    fillSizeUnits();
    DesignedForm::showEvent(event);
}

void SearchDialog::focusInEvent(QFocusEvent* event)
{
    DesignedForm::focusInEvent(event);
    m_pattern->setFocus();
}

}  // namespace vdx
