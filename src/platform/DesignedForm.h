// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/FormNumber.h"
#include "common/Twips.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QRgb>

#include <vector>

class QAbstractItemView;
class QFontMetrics;

namespace vdx {

// The kinds of control a designed window holds.
enum class ControlKind {
    Label,  // QLabel, plain text, word-wrapped
    Button,  // QPushButton
    TextBox,  // QLineEdit, or QPlainTextEdit with kMultiLine
    Frame,  // QGroupBox; controls inside it are placed relative to it
    OptionButton,  // QRadioButton, exclusive within its container
    CheckBox,  // QCheckBox
    ListBox,  // QListView; the window gives it a model
    Table,  // QTreeView of rows with column headers; the window gives it a model
    DriveList,  // QComboBox
    Image,  // QLabel showing a picture
    NonVisual,  // a named object without a widget, such as a file dialog
};

enum ControlFlag : unsigned {
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kLocked = 1u << 2,  // text box the user cannot type in
    kMultiLine = 1u << 3,  // text box of several lines with a vertical scroll bar
    kAutoSize = 1u << 4,  // label sized to its text
    kDefaultButton = 1u << 5,  // Enter presses it
    kChosen = 1u << 6,  // option button chosen at start
    kGreyBackground = 1u << 7,  // the grey of SetGreyBackground
    kCentred = 1u << 8,  // label text centred
    kBold = 1u << 9,
};

struct FontDesign {
    const char* family = nullptr;  // nullptr: the window's font
    double points = 0;
};

struct ControlDesign {
    ControlKind kind;
    const char* name;  // object name, such as "Command1"
    const char* container;  // "" for the window, else a frame's name
    TwipsRect place;
    const char* caption;  // design-time caption or text, UTF-8
    unsigned flags = 0;
    QRgb colour = 0;  // text colour; 0 keeps the default
    FontDesign font = {};
};

struct FormDesign {
    FormNumber number;  // FormN
    const char* caption;  // design-time caption, UTF-8
    int clientWidth;  // twips
    int clientHeight;  // twips
    bool sizable = false;
    std::vector<ControlDesign> controls;
};

// A dialog whose controls are placed as designed, in twips mapped to pixels
// through the screen's logical resolution. Controls are found by name, which
// is also how language files address them.
class DesignedForm : public QDialog {
    Q_OBJECT

public:
    DesignedForm(const FormDesign& design, QWidget* parent = nullptr);

    FormNumber formNumber() const { return m_number; }

    QObject* control(const char* name) const;
    template<class T>
    T* control(const char* name) const
    {
        return qobject_cast<T*>(control(name));
    }

    // Places a control at a rectangle given in twips.
    void place(QWidget* widget, const TwipsRect& rect) const;

    // Centres the window on its screen, as designed windows start.
    void centreOnScreen();

    // The button that closes the window (OK, Stäng, Avbryt). Escape and the
    // frame's close button press it, so they run the same code; a window
    // without one, or with it disabled, stays open.
    void setCloseButton(QAbstractButton* button) { m_closeButton = button; }

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    // Gives the focus back to the window that had it, as a window manager
    // would; without one, keys would go nowhere until the user clicks.
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* createControl(const ControlDesign& design, QWidget* container);

    FormNumber m_number;
    QPointer<QAbstractButton> m_closeButton;
    QPointer<QWidget> m_refocus;
};

// How much larger than the font the windows were designed for the window's
// font is; never below 1.
double FontScale(const QWidget& window);

// Twips to pixels for a window: the logical resolution of the screen it is
// on (96 dots per inch before it is on one) times its font scale, so that
// captions and rows fit a desktop font larger than the design's.
TwipsScale ScreenScale(const QWidget& window);

// Rows of a list tall enough for accented capitals, which reach above the
// font's ascent and would be cut at the top of a row of the font's height.
void FitRowsToAccents(QAbstractItemView* list);
// The row height that holds them for a font.
int AccentedRowHeight(const QFontMetrics& metrics);
// A column of the view wide enough for the widest of these texts.
int ColumnWidthFor(const QAbstractItemView* view, const QStringList& texts);

// RGB 224, 224, 224 behind the text of a text box or a list, with dark
// text, whatever colours the desktop's palette gives.
void SetGreyBackground(QWidget* widget);

// The control of that name on a window, not on a window it owns (dialogs
// are children of the main window); nullptr when there is none.
QObject* FindControl(const QWidget* form, const QString& name);
// Every named object on a window, not on the windows it owns.
QList<QObject*> ControlsOf(const QWidget* form);

// Captions that a language file may set: labels, buttons, frames, option
// buttons, check boxes, menus and menu entries have one; text boxes, lists
// and pictures do not.
bool HasCaption(const QObject* control);
QString CaptionOf(const QObject* control);
void SetCaption(QObject* control, const QString& caption);

}  // namespace vdx
