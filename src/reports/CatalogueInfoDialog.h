#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form9: the catalogue information (statistics) dialog.
class CatalogueInfoDialog final : public DesignedForm {
    Q_OBJECT

public:
    explicit CatalogueInfoDialog(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
