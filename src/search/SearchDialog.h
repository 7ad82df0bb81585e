#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form3: the search dialog.
class SearchDialog final : public DesignedForm {
    Q_OBJECT

public:
    explicit SearchDialog(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
