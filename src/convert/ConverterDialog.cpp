#include "convert/ConverterDialog.h"

namespace vdx {

FormDesign ConverterDialog::Design()
{
    return {7, "Konvertera", 4950, 2220, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 4695, 615}, "Frame1"},
        {ControlKind::TextBox, "Text1", "Frame1", {120, 240, 3855, 285}, "", kLocked},
        {ControlKind::Button, "Command1", "Frame1", {4080, 240, 495, 285}, "..."},
        {ControlKind::Frame, "Frame2", "", {120, 840, 4695, 615}, "Frame2"},
        {ControlKind::TextBox, "Text2", "Frame2", {120, 240, 3855, 285}, "", kLocked},
        {ControlKind::Button, "Command2", "Frame2", {4080, 240, 495, 285}, "..."},
        {ControlKind::Button, "Command4", "", {120, 1560, 1095, 375}, "Stäng"},
        {ControlKind::Label, "Label1", "", {1320, 1560, 2295, 615},
         "VARNING: Om du väjer en fil som redan finns kommer den att skrivas över!", kBold, qRgb(255, 0, 0), {"MS Sans Serif", 8.25}},
        {ControlKind::Button, "Command3", "", {3720, 1560, 1095, 375}, "Starta"},
        {ControlKind::NonVisual, "CD1", "", {}, ""},
    }};
}

ConverterDialog::ConverterDialog(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
