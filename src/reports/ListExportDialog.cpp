#include "reports/ListExportDialog.h"

namespace vdx {

FormDesign ListExportDialog::Design()
{
    return {8, "Form8", 3135, 4710, false, {
        {ControlKind::Label, "Label1", "", {120, 120, 855, 255}, "Filter:"},
        {ControlKind::TextBox, "Text1", "", {1080, 120, 615, 285}, "*.mp3"},
        {ControlKind::Button, "Command1", "", {1800, 120, 1215, 285}, "Add"},
        {ControlKind::ListBox, "List1", "", {120, 480, 2895, 1425}, ""},
        {ControlKind::Label, "Label3", "", {120, 1920, 2895, 375}, "Dubbel klicka på ett filter för att ta bort det ifrån listan."},
        {ControlKind::Frame, "Frame1", "", {120, 2400, 2895, 855}, "Make lists from:"},
        {ControlKind::OptionButton, "Option1", "Frame1", {120, 240, 2655, 255}, "All mirrors", kChosen},
        {ControlKind::OptionButton, "Option2", "Frame1", {120, 480, 2655, 255}, "Only selected mirrors"},
        {ControlKind::CheckBox, "Check1", "", {120, 3360, 2895, 195}, "Sorstera listan alfabetiskt"},
        {ControlKind::Label, "Label2", "", {120, 3600, 1215, 255}, "Spara som:"},
        {ControlKind::TextBox, "Text2", "", {120, 3840, 2535, 285}, "", kLocked},
        {ControlKind::Button, "Command2", "", {2640, 3840, 375, 285}, "..."},
        {ControlKind::Button, "Command3", "", {120, 4200, 855, 375}, "Stäng"},
        {ControlKind::Button, "Command4", "", {2160, 4200, 855, 375}, "Starta"},
        // Below the client area, never seen.
        {ControlKind::ListBox, "List2", "", {1080, 5400, 495, 255}, ""},
        {ControlKind::NonVisual, "CD1", "", {}, ""},
    }};
}

ListExportDialog::ListExportDialog(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
