#include "scan/NewMirrorWizard.h"

namespace vdx {

FormDesign NewMirrorWizard::Design()
{
    constexpr QRgb kRed = qRgb(255, 0, 0);
    constexpr QRgb kGreen = qRgb(0, 160, 0);
    return {5, "skapa spegling va enhet", 5430, 4350, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 5175, 855}, "steg 1"},
        {ControlKind::Label, "Label1", "Frame1", {120, 240, 1935, 495}, "välj en enhet"},
        {ControlKind::DriveList, "Drive1", "Frame1", {2160, 240, 2895, 315}, ""},
        {ControlKind::Label, "Label5", "Frame1", {2160, 600, 2895, 255}, "Enheten är inaktiv, välj en annan enhet.", kHidden, kRed, {"Arial", 8.25}},
        {ControlKind::Frame, "Frame2", "", {120, 1080, 5175, 1335}, "steg 2"},
        {ControlKind::Label, "Label2", "Frame2", {120, 240, 1815, 735}, "Välj ett namn för speglingen:"},
        {ControlKind::TextBox, "Text1", "Frame2", {2160, 240, 2895, 285}, "noname"},
        {ControlKind::Label, "Label3", "Frame2", {2160, 600, 2895, 615}, "Namnet som är inskrivet finns redan, välj ett annat namn", 0, kRed, {"Arial", 8.25}},
        {ControlKind::Label, "Label4", "Frame2", {2160, 600, 2895, 615}, "Namnet som är inskrivet går bra att använda.", kHidden, kGreen, {"Arial", 8.25}},
        {ControlKind::Frame, "Frame4", "", {120, 2520, 5175, 735}, "steg 3"},
        {ControlKind::Label, "Label7", "Frame4", {120, 240, 1815, 495}, "Vilka filtyper som ska registreras (*.*  = alla filer)"},
        {ControlKind::TextBox, "Text2", "Frame4", {2160, 240, 2895, 285}, "*.*"},
        {ControlKind::Frame, "Frame3", "", {120, 3360, 5175, 855}, "steg 4"},
        {ControlKind::Label, "Label6", "Frame3", {120, 240, 2415, 495}, "Label6"},
        {ControlKind::Button, "Command1", "Frame3", {3000, 360, 975, 330}, "Start", kDefaultButton},
        {ControlKind::Button, "Command2", "Frame3", {4080, 360, 975, 330}, "Avbryt"},
    }};
}

NewMirrorWizard::NewMirrorWizard(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
