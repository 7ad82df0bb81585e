// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AboutBox.h"

#include <QPushButton>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign AboutBox::Design()
{
    return {kForm, "Om", 4635, 3075, false, {
        {ControlKind::Label, "Label1", "", {480, 1200, 3360, 555}, "Vellumdex", kAutoSize | kBold, qRgb(0, 0, 255), {"Arial", 24}},
        {ControlKind::Label, "Label4", "", {2955, 405, 900, 195}, "v. 1.2.3 beta", kAutoSize},
        {ControlKind::Label, "Label6", "", {3120, 120, 855, 255}, "123", kHidden},
        {ControlKind::Button, "Command1", "", {1680, 2520, 975, 375}, "OK", kDefaultButton},
        // Below the visible area: a language file may still set them.
        {ControlKind::Label, "Label2", "", {960, 3480, 1935, 855}, "Label2"},
        {ControlKind::Label, "Label3", "", {3960, 3720, 2895, 975}, "Label3"},
        {ControlKind::Label, "Label5", "", {2520, 5040, 2055, 495}, "Label5"},
    }};
}
// clang-format on

AboutBox::AboutBox(QWidget* parent) : DesignedForm(Design(), parent)
{
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(control<QPushButton>("Command1"));
}

}  // namespace vdx
