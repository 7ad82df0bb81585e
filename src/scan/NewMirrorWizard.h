#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form5: the new-mirror wizard: drive, name, file types, start.
class NewMirrorWizard final : public DesignedForm {
    Q_OBJECT

public:
    explicit NewMirrorWizard(QWidget* parent = nullptr);

    static FormDesign Design();
};

} // namespace vdx
