#include "reports/CatalogueInfoDialog.h"

namespace vdx {

FormDesign CatalogueInfoDialog::Design()
{
    return {9, "Databas info", 7095, 2850, false, {
        {ControlKind::TextBox, "Text1", "", {120, 120, 6855, 2055}, "", kMultiLine | kLocked | kGreyBackground},
        {ControlKind::Button, "Command2", "", {120, 2280, 1095, 495}, "Hämta info"},
        {ControlKind::Button, "Command1", "", {5880, 2280, 1095, 495}, "Stäng"},
    }};
}

CatalogueInfoDialog::CatalogueInfoDialog(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
