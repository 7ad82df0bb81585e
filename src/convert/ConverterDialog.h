#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form7: the converter for catalogues of the earlier generations.
class ConverterDialog final : public DesignedForm {
    Q_OBJECT

public:
    explicit ConverterDialog(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
