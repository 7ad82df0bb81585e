#include "scan/ScanProgressWindow.h"

namespace vdx {

FormDesign ScanProgressWindow::Design()
{
    return {4, "", 6195, 975, false, {
        {ControlKind::Image, "Image1", "", {240, 240, 480, 480}, ""},
        {ControlKind::Label, "Label1", "", {960, 240, 4800, 480}, "Kopierar katalog struktur", kAutoSize | kBold, 0, {"Arial", 20.25}},
        // The directory and file listings of the walk, never seen.
        {ControlKind::NonVisual, "Dir1", "", {}, ""},
        {ControlKind::NonVisual, "File1", "", {}, ""},
    }};
}

ScanProgressWindow::ScanProgressWindow(QWidget* parent) : DesignedForm(Design(), parent)
{
}

} // namespace vdx
