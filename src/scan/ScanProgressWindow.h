#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form4: the window shown while a drive is scanned.
class ScanProgressWindow final : public DesignedForm {
    Q_OBJECT

public:
    explicit ScanProgressWindow(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
