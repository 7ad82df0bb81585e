#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form8: the HTML list export dialog.
class ListExportDialog final : public DesignedForm {
    Q_OBJECT

public:
    explicit ListExportDialog(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
