// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// The wizard's file pattern: one or more patterns separated by ";", each
// with "*" (any run) and "?" (one character), matched without regard to case
// against the whole recorded name. A pattern ending in ".*" also selects
// names without that dot, as on the drives the format comes from, so "*.*"
// selects every file. Blanks around a pattern and empty patterns are ignored;
// "[" and "#" are ordinary characters here, since file names hold them.
class FilePattern {
public:
    // "*.*", the pattern every scan starts with.
    FilePattern() : FilePattern("*.*") {}
    // Code-page text, as typed.
    explicit FilePattern(std::string_view patterns);

    // name: code-page bytes, as the catalogue records it.
    bool matches(std::string_view name) const;

    bool selectsEveryFile() const { return m_everyFile; }

    // The patterns as typed (code-page bytes), for the mirror's record.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::vector<std::string> m_patterns;  // upper-cased
    bool m_everyFile = false;
};

}  // namespace vdx
