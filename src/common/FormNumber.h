// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

namespace vdx {

// The program's windows by the numbers language files address them with
// ("Form6.Label1=...", "Form3=..."). The numbers are part of that format
// and never change.
enum class FormNumber : int {
    Main = 1,  // mirror list, tree and status line
    About = 2,  // product name and version
    Search = 3,  // search the open catalogue
    ScanProgress = 4,  // shown while a drive is scanned
    NewMirror = 5,  // drive, name and file types of a new mirror
    Settings = 6,  // the language
    Converter = 7,  // catalogues of the earlier generations
    ListExport = 8,  // HTML lists
    CatalogueInfo = 9,  // statistics of the open catalogue
    MirrorInfo = 10,  // the record of one mirror, its note and location
    UpdateSummary = 11,  // what an update of a mirror changes, to apply or discard
    Duplicates = 12,  // files of the same name and size
    Compare = 13,  // the files two mirrors hold differently
};

constexpr int NumberOf(FormNumber form)
{
    return static_cast<int>(form);
}

// The last window has the highest number.
inline constexpr int kFormCount = NumberOf(FormNumber::Compare);

// The dialogs, in number order.
inline constexpr FormNumber kDialogForms[] = {
    FormNumber::About,      FormNumber::Search,        FormNumber::ScanProgress, FormNumber::NewMirror,
    FormNumber::Settings,   FormNumber::Converter,     FormNumber::ListExport,   FormNumber::CatalogueInfo,
    FormNumber::MirrorInfo, FormNumber::UpdateSummary, FormNumber::Duplicates, FormNumber::Compare,
};

// Every window: the main window, then the dialogs.
inline constexpr FormNumber kAllForms[] = {
    FormNumber::Main,          FormNumber::About,      FormNumber::Search,        FormNumber::ScanProgress,
    FormNumber::NewMirror,     FormNumber::Settings,   FormNumber::Converter,     FormNumber::ListExport,
    FormNumber::CatalogueInfo, FormNumber::MirrorInfo, FormNumber::UpdateSummary, FormNumber::Duplicates,
    FormNumber::Compare,
};
static_assert(sizeof(kAllForms) / sizeof(kAllForms[0]) == kFormCount);
static_assert(sizeof(kDialogForms) / sizeof(kDialogForms[0]) == kFormCount - 1);

// The window a number read from a language file names; nothing for a
// number that names no window.
constexpr std::optional<FormNumber> FormNamedBy(long long number)
{
    if (number < NumberOf(FormNumber::Main) || number > kFormCount)
        return std::nullopt;
    return static_cast<FormNumber>(number);
}

}  // namespace vdx
