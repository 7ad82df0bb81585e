#include "search/SearchDialog.h"

namespace vdx {

FormDesign SearchDialog::Design()
{
    return {3, "Form3", 7350, 6270, true, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 7095, 930}, "Sök"},
        {ControlKind::TextBox, "Text1", "Frame1", {120, 285, 5655, 285}, ""},
        {ControlKind::Button, "Command1", "Frame1", {5880, 240, 1095, 375}, "Sök", kDefaultButton},
        {ControlKind::Button, "Command3", "Frame1", {5880, 240, 1095, 375}, "avbryt", kHidden},
        {ControlKind::Label, "Label1", "Frame1", {120, 600, 1215, 225}, "Sök i:"},
        {ControlKind::OptionButton, "Option1", "Frame1", {720, 600, 1815, 255}, "Alla speglingar", kChosen},
        {ControlKind::OptionButton, "Option2", "Frame1", {2640, 600, 3015, 255}, "Sök ändast i markerade speglingar"},
        {ControlKind::Label, "Label2", "", {120, 1080, 1695, 195}, "Antal hittade filer:", kAutoSize},
        {ControlKind::Label, "Label3", "", {1800, 1080, 1335, 255}, "0", kCentred},
        {ControlKind::ListBox, "List1", "", {120, 1320, 7095, 3960}, ""},
        {ControlKind::Label, "Label4", "", {120, 5400, 7095, 255}, "Label4"},
        {ControlKind::Button, "Command2", "", {3120, 5760, 1095, 375}, "OK"},
    }};
}

SearchDialog::SearchDialog(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
