// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"

namespace vdx {

// Form2: the About box, product name and version.
class AboutBox final : public DesignedForm {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::About;
    static FormDesign Design();
};

}  // namespace vdx
