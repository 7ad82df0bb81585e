#include "lang/SettingsDialog.h"

namespace vdx {

FormDesign SettingsDialog::Design()
{
    return {6, "Inställningar", 4680, 4215, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 4455, 1215}, "Språk"},
        {ControlKind::Label, "Label1", "Frame1", {120, 240, 1455, 855}, "Välj ett språk ifrån listan som passar dig bäst:"},
        {ControlKind::ListBox, "List1", "Frame1", {1680, 240, 2655, 840}, ""},
        // The update check: disabled when made, and nothing enables it.
        {ControlKind::Frame, "Frame2", "", {120, 1440, 4455, 2175}, "Sök efter ny ver. av Vellumdex", kDisabled},
        {ControlKind::Label, "Label2", "Frame2", {120, 240, 4215, 735},
         "Denna function kräver att du har en internet anslutning. Om du använder modem, koppla upp innan du uppdaterar.",
         0, qRgb(128, 128, 128)},
        {ControlKind::TextBox, "Text1", "Frame2", {120, 1080, 2895, 975}, "", kMultiLine | kLocked | kGreyBackground},
        {ControlKind::Button, "Command2", "Frame2", {3120, 1080, 1215, 975}, "", kDisabled},
        {ControlKind::NonVisual, "Inet1", "Frame2", {}, ""},
        {ControlKind::Button, "Command1", "", {1853, 3720, 975, 375}, "OK", kDefaultButton},
    }};
}

SettingsDialog::SettingsDialog(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
