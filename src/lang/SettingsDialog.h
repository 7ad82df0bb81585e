#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form6: the settings dialog, where the user picks the language.
class SettingsDialog final : public DesignedForm {
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
