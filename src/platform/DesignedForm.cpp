// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DesignedForm.h"

#include "platform/PlainText.h"
#include "platform/WindowFocus.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vdx {

namespace {

// Builds dialogs from design tables: the constructor creates the controls in table order, places
// them in twips scaled by screen resolution and font size, and sizes the window by the same scale.
// Controls are found again by object name, counting only those whose nearest window is the form
// asked about. A dialog notes on showing which window should get the focus back and returns it
// after hiding. The caption functions at the end work across widget types and rely on the property
// below, set at creation, to know which labels to resize.
constexpr const char* kAutoSizeProperty = "vellumdexAutoSize";
constexpr const char* kFrameStyle =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; padding: 0 2px; "
    "}";

// The windows were designed for an 8-point font whose lines are 13 pixels
// high and whose letters are 5.5 pixels wide on average at 96 dots per
// inch. Desktop fonts are larger and wider, so every place grows by as
// much as the font does, in both directions alike to keep the proportions.
constexpr double kDesignLineHeight = 13.0 / 96;  // inches
constexpr double kDesignLetterWidth = 5.5 / 96;  // inches
constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Capitals with marks above them reach highest.
constexpr const char* kAccentedCapitals = "\u00c5\u00c4\u00d6\u00c9";

// Answers a list's row height question with room for accented capitals.
class AccentedRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the height is raised; the width stays as the base class measured it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), AccentedRowHeight(option.fontMetrics)));
        return size;
    }
};

}  // namespace

double FontScale(const QWidget& window)
{
    const QFontMetricsF metrics(window.font(), &window);
    const QString letters = QString::fromLatin1(kLetters);
    const double letterWidth = metrics.horizontalAdvance(letters) / double(letters.size());
    // Dividing by the resolution leaves the font's growth alone; ScreenScale multiplies by the
    // resolution afterwards, so it is not counted twice.
    const double byWidth = letterWidth / (kDesignLetterWidth * window.logicalDpiX());
    const double byHeight = metrics.height() / (kDesignLineHeight * window.logicalDpiY());
    return std::max({1.0, byWidth, byHeight});
}

// Folds the font scale into the resolution: 96 dots per inch at a font scale of 1.25 become 120,
// so an inch of the design, 1440 twips, takes 120 pixels.
TwipsScale ScreenScale(const QWidget& window)
{
    const QScreen* screen = window.screen();
    const TwipsScale screenScale =
        screen ? TwipsScale{screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()} : TwipsScale{};
    const double fontScale = FontScale(window);
    return {screenScale.dpiX * fontScale, screenScale.dpiY * fontScale};
}

// The glyph rectangle's top is negative above the baseline. With an ascent of 12, a height of 15
// and glyphs reaching from -14 to the baseline, 2 pixels stick out, so the row is 15 + 4 + 2 = 21
// pixels high.
int AccentedRowHeight(const QFontMetrics& metrics)
{
    const QRect glyphs = metrics.boundingRect(QString::fromUtf8(kAccentedCapitals));
    // A row's text is centred, so what rises above the ascent needs as
    // much room again below; one pixel each side keeps it off the focus frame.
    const int above = std::max(0, -glyphs.top() - metrics.ascent());
    return std::max(metrics.height() + 2 * above, glyphs.height()) + 2;
}

// Measures in the view's own font, so set that font first. An empty list gives just the margins.
int ColumnWidthFor(const QAbstractItemView* view, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(text));
    return widest + 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin) +
        2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
}

void FitRowsToAccents(QAbstractItemView* list)
{
    // A view does not own its delegate; making the list its parent gets it deleted along with the
    // list.
    list->setItemDelegate(new AccentedRowDelegate(list));
}

void SetGreyBackground(QWidget* widget)
{
    // Both colours are set: a dark desktop palette's light text would
    // vanish on the grey.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(224, 224, 224));
    palette.setColor(QPalette::Text, Qt::black);
    // Must follow the line above, which sets the text colour for every state and would overwrite
    // this disabled grey.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(109, 109, 109));
    widget->setPalette(palette);
}

DesignedForm::DesignedForm(const FormDesign& design, QWidget* parent)
    : QDialog(parent), m_number(design.number)
{
    setObjectName(QStringLiteral("Form%1").arg(NumberOf(design.number)));
    // No control box: a title without close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetPlainCaption(this, QString::fromUtf8(design.caption));

    // Order in the table matters: a container is looked up among the controls already created, so
    // a frame must come before the controls inside it.
    for (const ControlDesign& control : design.controls) {
        QWidget* container = this;
        if (*control.container)
            container = findChild<QWidget*>(QString::fromUtf8(control.container));
        Q_ASSERT(container);
        createControl(control, container);
    }

    const TwipsScale twips = ScreenScale(*this);
    const QSize size(twips.xToPixels(design.clientWidth), twips.yToPixels(design.clientHeight));
    if (design.sizable)
        resize(size);
    else
        setFixedSize(size);
}

// The scale comes from this window's font, not the control's, so a control with a larger font of
// its own still lines up with its neighbours. It is worked out anew on each call and so follows a
// change of font or screen.
void DesignedForm::place(QWidget* widget, const TwipsRect& rect) const
{
    widget->setGeometry(ScreenScale(*this).toPixels(rect));
}

void DesignedForm::centreOnScreen()
{
    // Uses the window's present size, so call this after the last resize.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The base class is not called, so the window closes only if the button's handler closes it. That
// handler must use accept(), done() or hide(): calling reject() would click the button again.
// isVisibleTo leaves out whether the dialog itself is showing and asks only about the button.
void DesignedForm::reject()
{
    if (m_closeButton && m_closeButton->isVisibleTo(this) && m_closeButton->isEnabled())
        m_closeButton->click();
}

void DesignedForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // must not replace the window noted at opening.
    if (!event->spontaneous())
        m_refocus = WindowToRefocus(parentWidget());
}

void DesignedForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // A window that took the focus meanwhile keeps it.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != this && active->isVisible())
        return;
    // Falls back to the parent's window when the noted one is gone, hidden or this dialog itself.
    if (m_refocus == this || !m_refocus || !m_refocus->isVisible())
        m_refocus = parentWidget() ? parentWidget()->window() : nullptr;
    // Once the hiding is complete: until then this window is still the
    // active one and would take the focus back.
    QTimer::singleShot(0, m_refocus, [window = m_refocus, self = QPointer<DesignedForm>(this)] {
        // The target window is the timer's context, so the call is dropped if that window is
        // destroyed first. The dialog may itself be gone by now, hence the guarded pointer; if it
        // has been shown again, it keeps the focus.
        if (!self || !self->isVisible())
            GiveFocusBack(window);
    });
}

QObject* DesignedForm::control(const char* name) const
{
    return FindControl(this, QString::fromUtf8(name));
}

// Creates the widget for the kind, then applies what all kinds share. The font comes before the
// automatic sizing, which measures with it. Returns nullptr for a NonVisual entry, which gets a
// name and an owner but no place, font or colour.
QWidget* DesignedForm::createControl(const ControlDesign& design, QWidget* container)
{
    const QString caption = QString::fromUtf8(design.caption);
    QWidget* widget = nullptr;
    switch (design.kind) {
    case ControlKind::Label:
    case ControlKind::Image: {
        auto* label = new QLabel(container);
        // Otherwise a caption that looks like HTML would be shown as rich text.
        label->setTextFormat(Qt::PlainText);
        // An auto-sized label must not wrap, so that it grows sideways with its text.
        label->setWordWrap(design.kind == ControlKind::Label && !(design.flags & kAutoSize));
        label->setAlignment((design.flags & kCentred) ? Qt::AlignHCenter | Qt::AlignTop
                                                      : Qt::AlignLeft | Qt::AlignTop);
        label->setText(caption);
        widget = label;
        break;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(caption, container);
        // In a dialog, push buttons are auto-default unless told otherwise, and one with the focus
        // would take Enter from the button flagged kDefaultButton.
        button->setAutoDefault(false);
        button->setDefault(design.flags & kDefaultButton);
        widget = button;
        break;
    }
    case ControlKind::TextBox:
        if (design.flags & kMultiLine) {
            auto* box = new QPlainTextEdit(caption, container);
            box->setReadOnly(design.flags & kLocked);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            widget = box;
        } else {
            auto* box = new QLineEdit(caption, container);
            box->setReadOnly(design.flags & kLocked);
            widget = box;
        }
        if (design.flags & kGreyBackground)
            SetGreyBackground(widget);
        break;
    case ControlKind::Frame:
        widget = new QGroupBox(caption, container);
        // The caption sits in the top border, as the designs assume: the
        // style's own title above the border would cover the controls
        // placed 240 twips below the frame's top.
        widget->setStyleSheet(QString::fromLatin1(kFrameStyle));
        break;
    case ControlKind::OptionButton: {
        auto* option = new QRadioButton(caption, container);
        option->setChecked(design.flags & kChosen);
        // Opaque, so a longer caption of a label beneath it does not show through.
        option->setAutoFillBackground(true);
        widget = option;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(caption, container);
        widget->setAutoFillBackground(true);
        break;
    case ControlKind::ListBox: {
        auto* list = new QListView(container);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The view measures one row and uses its size for the rest, which keeps long lists fast
        // but requires rows of equal height.
        list->setUniformItemSizes(true);
        FitRowsToAccents(list);
        widget = list;
        break;
    }
    case ControlKind::Table: {
        auto* table = new QTreeView(container);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Together with the next line this makes the tree a flat table, without branch arrows or
        // expanding rows.
        table->setRootIsDecorated(false);
        table->setItemsExpandable(false);
        table->setUniformRowHeights(true);
        FitRowsToAccents(table);
        widget = table;
        break;
    }
    case ControlKind::DriveList:
        widget = new QComboBox(container);
        break;
    case ControlKind::NonVisual: {
        auto* object = new QObject(container);
        object->setObjectName(QString::fromUtf8(design.name));
        return nullptr;
    }
    }

    widget->setObjectName(QString::fromUtf8(design.name));
    // Starts from the widget's current font, so parts the design leaves out stay as they are.
    // Weight is the exception: once any part is given, it is set either way, and a control without
    // kBold is not bold even in a bold window.
    if (design.font.family || design.font.points > 0 || (design.flags & kBold)) {
        QFont font = widget->font();
        if (design.font.family)
            font.setFamily(QString::fromUtf8(design.font.family));
        if (design.font.points > 0)
            font.setPointSizeF(design.font.points);
        font.setBold(design.flags & kBold);
        widget->setFont(font);
    }
    // Labels draw with WindowText, text boxes with Text, so both are set. This comes after the
    // grey background and replaces its text colours, the disabled one included. Opaque black,
    // 0xff000000, is not 0 and is applied.
    if (design.colour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(design.colour));
        palette.setColor(QPalette::Text, QColor::fromRgb(design.colour));
        widget->setPalette(palette);
    }
    place(widget, design.place);
    // Only the top left corner of the designed place survives here; the text decides the size. The
    // property lets SetCaption repeat this.
    if (design.flags & kAutoSize) {
        widget->setProperty(kAutoSizeProperty, true);
        widget->adjustSize();
    }
    widget->setEnabled(!(design.flags & kDisabled));
    widget->setVisible(!(design.flags & kHidden));
    return widget;
}

namespace {

// The dialog or main window an object sits on.
const QObject* OwningForm(const QObject* object)
{
    // Qt counts a menu as a window of its own. Menus are passed over so that their entries belong
    // to the window the menu hangs from.
    for (const QObject* parent = object->parent(); parent; parent = parent->parent())
        if (parent->isWidgetType() && static_cast<const QWidget*>(parent)->isWindow() &&
            !qobject_cast<const QMenu*>(parent))
            return parent;
    return nullptr;
}

}  // namespace

// findChildren also descends into dialogs owned by the form, hence the owner check. The form must
// itself be a window: given a mere frame, this finds nothing.
QObject* FindControl(const QWidget* form, const QString& name)
{
    for (QObject* candidate : form->findChildren<QObject*>(name))
        if (OwningForm(candidate) == form)
            return candidate;
    return nullptr;
}

// Includes children that Qt names itself, such as the viewport of a list; HasCaption is false for
// those.
QList<QObject*> ControlsOf(const QWidget* form)
{
    QList<QObject*> controls;
    for (QObject* candidate : form->findChildren<QObject*>())
        if (!candidate->objectName().isEmpty() && OwningForm(candidate) == form)
            controls.append(candidate);
    return controls;
}

// A label counts until it holds a picture, so the answer for an Image control changes once its
// pixmap is set.
bool HasCaption(const QObject* control)
{
    if (qobject_cast<const QLabel*>(control))
        return qobject_cast<const QLabel*>(control)->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QGroupBox*>(control) ||
        qobject_cast<const QMenu*>(control) || qobject_cast<const QAction*>(control);
}

// An empty result can mean an empty caption or a type without one; HasCaption tells them apart.
QString CaptionOf(const QObject* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (auto* menu = qobject_cast<const QMenu*>(control))
        return menu->title();
    if (auto* action = qobject_cast<const QAction*>(control))
        return action->text();
    return QString();
}

// Setting text on a label that shows a picture removes the picture, so ask HasCaption first. Other
// types of object are left alone.
void SetCaption(QObject* control, const QString& caption)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(caption);
        if (label->property(kAutoSizeProperty).toBool())
            label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(caption);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(caption);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(caption);
    }
}

}  // namespace vdx
