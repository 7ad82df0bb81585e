// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "io/FileCommit.h"

#include <filesystem>
#include <string_view>

namespace vdx {

// Rewrites the catalogue without the sections whose header is exactly
// "<" & name & ">" (same case, wildcard characters taken literally). The
// magic line, the other sections and the end line stay in order; lines
// before the first header go. The change is all or nothing
// (CommitFileChange): on any failure the catalogue keeps its old content.
MaybeError RemoveMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                        const ChangeSettings& settings = {});

// The same, but only when the mirror list that Open makes would hold the
// name (a header "<" & name & ">" before the end line); otherwise the
// catalogue is left as it is and the result is false.
Expected<bool> RemoveListedMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                  const ChangeSettings& settings = {});

// The removal as the user asks for it: RemoveMirror, or RemoveListedMirror
// when onlyIfListed; the name's facts leave the store in the same change.
// recordProblem tells what the user should know though the removal was
// made (a damaged store moved aside), to be shown as a warning.
struct MirrorRemoval {
    bool removed = false;
    MaybeError recordProblem;
};
Expected<MirrorRemoval> RemoveMirrorAndRecord(const std::filesystem::path& catalogue,
                                              std::string_view mirrorName, bool onlyIfListed,
                                              const ChangeSettings& settings = {});

}  // namespace vdx
