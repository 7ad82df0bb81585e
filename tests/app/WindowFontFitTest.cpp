// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/AppState.h"
#include "platform/DesignedForm.h"
#include "support/PlatformDoubles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vdx {
namespace {

using testing::ScriptedPlatform;

// Measures built windows for room and readability: captions in their places, accented capitals in
// list rows, contrast on grey fields, and dialog frames. A test that needs a certain font or
// palette sets it through a guard object first, then builds a single form or starts the whole
// program, so the windows are made under that setting. The font and palette belong to the whole
// application. Locals go in reverse order, so the windows are gone before the guard puts the
// earlier setting back.
const std::filesystem::path kProgramFolder = VELLUMDEX_PROGRAM_DIR;
// Capitals with a ring or dots above them reach higher than plain ones, which makes them the hard
// case for row height.
const QString kAccented = QStringLiteral("ÅÄÖ");

// The desktop font for one test; the one before it comes back after.
class DesktopFont {
public:
    // The earlier font is saved in the initialiser list, before the body changes anything. The new
    // font is a copy of it, so only the point size differs between runs.
    explicit DesktopFont(double points) : m_before(QApplication::font())
    {
        QFont font = m_before;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~DesktopFont() { QApplication::setFont(m_before); }
    // A copy would put the old font back a second time, at the end of its own life.
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont m_before;
};

// Sets the application's palette for as long as the object lives. The destructor also runs when a
// failed ASSERT returns early from a test, so later tests do not inherit the dark colours.
class DesktopPalette {
public:
    explicit DesktopPalette(const QPalette& palette) : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~DesktopPalette() { QApplication::setPalette(m_before); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette m_before;
};

// A label and a text box, as the dialogs place them.
FormDesign SmallDesign()
{
    // Places are left, top, width and height in twips, 1440 to the inch. At 96 dpi a pixel is 15
    // twips, so the text box is 615 / 15 = 41 pixels wide. The label ends at 120 + 855 = 975,
    // clear of the box at 1080.
    return {FormNumber::About,
            "Form2",
            3000,
            1000,
            false,
            {{ControlKind::Label, "Label1", "", {120, 120, 855, 255}, "Filter:"},
             {ControlKind::TextBox, "Text1", "", {1080, 120, 615, 285}, "musik*"}}};
}

// Starts the whole program in the given language. The setting is stored before the program is
// built, so it is there at start-up. The program is built on the platform of the doubles, so
// callers declare the doubles first and let them outlive it. The check is an EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value.
std::unique_ptr<Application> StartedIn(ScriptedPlatform& doubles, const char* language)
{
    doubles.settings.setText("Vellumdex", "settings", "lng", QString::fromUtf8(language));
    AppState state;
    state.appFolder = kProgramFolder;
    auto program = std::make_unique<Application>(doubles.platform(), std::move(state));
    EXPECT_TRUE(program->startUp());
    return program;
}

// The ampersand marks the shortcut letter and is not drawn as a character, so "&Open" has to be
// measured as "Open".
QString WithoutMnemonic(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Why a control's caption does not fit it, or an empty text when it does.
QString CaptionOverflow(QObject* control)
{
    auto* widget = qobject_cast<QWidget*>(control);
    // Objects that are no widgets, or have nothing to show, count as fitting. CaptionOf is asked
    // only after HasCaption has agreed.
    if (!widget || !HasCaption(control) || CaptionOf(control).isEmpty())
        return {};
    const QFontMetrics metrics(widget->font());
    const QString caption = WithoutMnemonic(CaptionOf(control));
    // Both numbers are widths unless the control is a wrapping label, which replaces both with
    // heights.
    int needed = 0;
    int available = widget->width();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->wordWrap())
            return {};  // sized to its text
        // A wrapping label can always break its text, so the lack of room shows in the height:
        // text that needs 48 pixels at the label's width overflows a label 40 high.
        needed = label->heightForWidth(label->width());
        available = label->height();
    } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
        // The size hint counts the indicator and the gap beside it as well as the text.
        needed = widget->sizeHint().width();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        // The size hint of a push button may include a minimum width set by the style, which would
        // report short captions as too wide. So the text is measured alone and only the style's
        // margin is added.
        QStyleOptionButton option;
        option.initFrom(button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        needed = metrics.horizontalAdvance(caption) + margin;
    } else if (qobject_cast<QGroupBox*>(control)) {
        needed = metrics.horizontalAdvance(caption) + 20;  // title inset and padding
    } else {
        return {};
    }
    // An exact fit passes.
    if (needed <= available)
        return {};
    // The three texts fill %1 to %3 in one pass; the two numbers then take %4 and %5 in turn.
    return QStringLiteral("%1.%2 \"%3\" needs %4 px of %5")
        .arg(control->parent() ? widget->window()->objectName() : QString(), control->objectName(), caption)
        .arg(needed)
        .arg(available);
}

// Gives the width left for the text itself. With a frame of 2 pixels, a box 41 wide has 41 - 4 - 4
// = 33.
int TextRoom(const QLineEdit* box)
{
    // The frame and the text margin of two pixels on each side.
    return box->width() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
}

// Relative luminance as WCAG defines it: each channel, from 0 to 1, is made linear and then
// weighted by how bright the eye finds it. The weights add up to 1, so black gives 0 and white
// gives 1.
double Luminance(const QColor& colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
        0.0722 * channel(colour.blueF());
}

// The WCAG contrast ratio. The lighter colour goes on top, so the order of the arguments does not
// matter. It runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
double Contrast(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TEST(DesignedScale, GrowsWithTheDesktopFontAndKeepsProportions)
{
    // Font and form last only for one call. The tuple holds copies, so the geometry stays good
    // after the form is gone.
    auto measure = [](double points) {
        DesktopFont font(points);
        DesignedForm form(SmallDesign());
        return std::make_tuple(FontScale(form), form.control<QWidget>("Text1")->geometry(), form.size());
    };
    const auto [scale9, box9, size9] = measure(9);
    const auto [scale12, box12, size12] = measure(12);

    EXPECT_GT(scale12, scale9);
    // The expected growth is the ratio of the two scales and not 12 / 9, because the scale has a
    // floor of 1. The tolerance leaves room for rounding to whole pixels: one pixel in 41 is
    // already 0.024.
    EXPECT_NEAR(double(box12.width()) / box9.width(), scale12 / scale9, 0.05);
    EXPECT_NEAR(double(box12.left()) / box9.left(), scale12 / scale9, 0.05);
    EXPECT_NEAR(double(size12.height()) / size9.height(), scale12 / scale9, 0.05);
    // Width and height grow alike.
    EXPECT_NEAR(double(size12.width()) / size12.height(), double(size9.width()) / size9.height(), 0.02);
}

TEST(DesignedScale, NeverShrinksBelowTheDesign)
{
    DesktopFont font(5);
    DesignedForm form(SmallDesign());
    EXPECT_EQ(FontScale(form), 1.0);
    const TwipsScale twips = ScreenScale(form);
    // At the floor the horizontal scale is the screen's own dpi, with no font factor in it.
    EXPECT_EQ(twips.dpiX, form.screen()->logicalDotsPerInchX());
}

TEST(DesignedScale, ATextBoxShowsAShortPatternWhole)
{
    for (double points : {9.0, 12.0}) {
        DesktopFont font(points);
        DesignedForm form(SmallDesign());
        auto* box = form.control<QLineEdit>("Text1");
        // Compares the text with the room inside the frame, not with the full width of the box.
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("musik*")), TextRoom(box))
            << points << " pt";
        auto* label = form.control<QLabel>("Label1");
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << points;
    }
}

// Each run gets one pair of language and point size.
class CaptionFitTest : public ::testing::TestWithParam<std::tuple<const char*, double>> {};

// Every caption of every dialog fits its designed place, in each shipped
// language, at the usual desktop font and a large one.
TEST_P(CaptionFitTest, EveryCaptionFits)
{
    const auto [language, points] = GetParam();
    DesktopFont font(points);
    ScriptedPlatform doubles;
    const std::unique_ptr<Application> program = StartedIn(doubles, language);
    for (FormNumber form : kAllForms) {
        if (form == FormNumber::Main)
            continue;  // menus only
        // EXPECT lets the loop go on after a failure, so one run lists every caption that is too
        // long.
        for (QObject* control : ControlsOf(program->window(form))) {
            const QString overflow = CaptionOverflow(control);
            EXPECT_TRUE(overflow.isEmpty()) << overflow.toStdString();
        }
    }
}

// Two languages times two font sizes make four runs, each starting its own program.
INSTANTIATE_TEST_SUITE_P(LanguagesAndFonts, CaptionFitTest,
                         ::testing::Combine(::testing::Values("English", "Svenska"),
                                            ::testing::Values(9.0, 12.0)));

// Rows of every list leave room above and below for the marks of accented
// capitals, which rise above the font's ascent.
TEST(ListRows, HoldAccentedCapitals)
{
    for (double points : {9.0, 12.0}) {
        DesktopFont font(points);
        ScriptedPlatform doubles;
        const std::unique_ptr<Application> program = StartedIn(doubles, "Svenska");
        // The delegate is asked about this model's first row, so a list can be measured even while
        // it has no rows of its own.
        QStringListModel names({kAccented, QStringLiteral("Ödets")});
        int lists = 0;
        for (FormNumber form : kAllForms) {
            for (QListView* list : program->window(form)->findChildren<QListView*>()) {
                // Only lists that give all rows one height are measured. They are counted, so the
                // test cannot pass by finding none.
                if (!list->uniformItemSizes())
                    continue;
                ++lists;
                QStyleOptionViewItem option;
                option.initFrom(list);
                // initFrom takes the font metrics from the widget but leaves the option's own font
                // alone, so the font is set by hand.
                option.font = list->font();
                option.fontMetrics = QFontMetrics(list->font());
                const int row = list->itemDelegate()->sizeHint(option, names.index(0)).height();
                const QFontMetrics metrics(list->font());
                const QRect glyphs = metrics.boundingRect(kAccented);
                EXPECT_GE(row, glyphs.height()) << list->window()->objectName().toStdString();
                // Centred in the row, the marks' tops stay inside it.
                EXPECT_GE((row - metrics.height()) / 2 + metrics.ascent() + glyphs.top(), 0)
                    << list->window()->objectName().toStdString() << " at " << points << " pt";
            }
        }
        // The mirror list, the search hits, the filters and the languages.
        EXPECT_GE(lists, 4);
    }
}

TEST(GreyBackground, StaysReadableUnderADarkPalette)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(42, 46, 50));
    dark.setColor(QPalette::WindowText, QColor(239, 240, 241));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Text, QColor(239, 240, 241));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    // Set before the program starts, so the windows are built under the dark colours.
    DesktopPalette palette(dark);

    ScriptedPlatform doubles;
    const std::unique_ptr<Application> program = StartedIn(doubles, "English");
    const std::pair<FormNumber, const char*> greyed[] = {
        {FormNumber::Main, "Text1"}, {FormNumber::CatalogueInfo, "Text1"}, {FormNumber::Settings, "Text1"}};
    for (const auto& [form, name] : greyed) {
        auto* control = qobject_cast<QWidget*>(FindControl(program->window(form), QLatin1String(name)));
        // Stops here when the control is missing or is no widget, since its palette is read next.
        ASSERT_TRUE(control) << name;
        const QPalette colours = control->palette();
        // The grey is the same light one under any palette, so the text colour cannot be left to
        // the desktop: the near-white text set above would have a contrast of only about 1.2 on
        // it.
        EXPECT_EQ(colours.color(QPalette::Active, QPalette::Base), QColor(224, 224, 224));
        EXPECT_GE(Contrast(colours.color(QPalette::Active, QPalette::Text),
                           colours.color(QPalette::Active, QPalette::Base)),
                  7.0)
            << "Form" << NumberOf(form) << "." << name;
        // Disabled text may be fainter, so it is held to 3 instead of 7.
        EXPECT_GE(Contrast(colours.color(QPalette::Disabled, QPalette::Text),
                           colours.color(QPalette::Disabled, QPalette::Base)),
                  3.0)
            << "Form" << NumberOf(form) << "." << name << " disabled";
    }
}

// A fixed border with a title and no control box: no close, minimise or
// maximise button and no system menu, and a size the user cannot change.
TEST(DialogFrames, HaveNoControlBox)
{
    ScriptedPlatform doubles;
    const std::unique_ptr<Application> program = StartedIn(doubles, "English");
    for (FormNumber form : kAllForms) {
        if (form == FormNumber::Main)
            continue;
        QWidget* dialog = program->window(form);
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint) << NumberOf(form);
        // This hint turns off the default title bar buttons, so that only the hints given by name
        // count.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << NumberOf(form);
        // A single one of these bits is enough to fail.
        EXPECT_FALSE(flags &
                     (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint |
                      Qt::WindowContextHelpButtonHint))
            << NumberOf(form);
        if (form != FormNumber::Search) {  // the one sizable dialog
            // Equal limits leave nothing to drag. A widget with Qt's default limits would fail, as
            // its minimum is far below its maximum.
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << NumberOf(form);
        }
    }
}

}  // namespace
}  // namespace vdx
