// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/NumberText.h"

#include <string>
#include <string_view>
#include <vector>

namespace vdx {

struct MirrorNameCheck {
    bool accepted = false;
    std::string text;  // as the name box holds it afterwards
};

// The wizard's check of a typed name (code-page bytes) against the names of
// the main window's list, including the check that the written-back text
// triggers: a number is refused; with an empty list anything else is
// accepted, the empty text included; otherwise the empty text and a name
// equal to a listed one after upper-casing both are refused. An accepted
// text has "\", "/" and every control character (CR, LF, tab and the rest,
// see IsControlCharacter) replaced by "-", so the name stays one header
// line, and is checked again; a refused text stays as typed. Nothing is
// trimmed.
MirrorNameCheck CheckMirrorName(std::string_view typed, const std::vector<std::string>& mirrorList,
                                const NumberLocale& locale);

}  // namespace vdx
