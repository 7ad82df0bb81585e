// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/CheckMirrorName.h"

#include "text/CaseFold.h"
#include "text/CodePage.h"

#include <algorithm>

namespace vdx {

namespace {

bool Acceptable(std::string_view text, const std::vector<std::string>& mirrorList, const NumberLocale& locale)
{
    if (IsNumericText(text, locale))
        return false;
    if (mirrorList.empty())
        return true;
    if (text.empty())
        return false;
    return std::none_of(mirrorList.begin(), mirrorList.end(),
                        [text](const std::string& listed) { return EqualsIgnoringCase(text, listed); });
}

bool ReplacedInNames(char byte)
{
    return byte == '\\' || byte == '/' ||
        IsControlCharacter(Cp1252ToUnicode(static_cast<unsigned char>(byte)));
}

}  // namespace

MirrorNameCheck CheckMirrorName(std::string_view typed, const std::vector<std::string>& mirrorList,
                                const NumberLocale& locale)
{
    MirrorNameCheck check{Acceptable(typed, mirrorList, locale), std::string(typed)};
    if (!check.accepted)
        return check;
    std::replace_if(check.text.begin(), check.text.end(), ReplacedInNames, '-');
    // Writing back a changed text is a change of the box, which checks again;
    // that check decides, whatever the intermediate texts gave.
    if (check.text != typed)
        check.accepted = Acceptable(check.text, mirrorList, locale);
    return check;
}

}  // namespace vdx
