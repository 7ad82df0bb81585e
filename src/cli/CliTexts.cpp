// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliTexts.h"

#include "common/AppFolder.h"
#include "lang/LanguageChoice.h"
#include "lang/LanguageFile.h"
#include "text/CaseFold.h"

#include <algorithm>

namespace vdx {

namespace {

// Takes the texts; every window and control counts as found, since the
// tool has none to caption.
class TextsOnly final : public LanguageTarget {
public:
    explicit TextsOnly(TextTable& texts) : m_texts(texts) {}
    Lookup setControlCaption(int, std::string_view, std::string_view) override { return Lookup::Found; }
    bool setFormCaption(int, std::string_view) override { return true; }
    void setText(int index, std::string_view text) override { m_texts.setText(index, std::string(text)); }

private:
    TextTable& m_texts;
};

bool LoadInto(TextTable& texts, const std::filesystem::path& programFolder, const std::string& language)
{
    TextsOnly target(texts);
    LanguageSection section = LanguageSection::Controls;
    return !ApplyLanguageFile(ResolveInFolder(programFolder, LanguageFilePath(language)), section, target);
}

}  // namespace

TextTable LoadCliTexts(const std::filesystem::path& programFolder, const std::string& language,
                       const TextTable& standIns)
{
    TextTable texts = standIns;
    if (LoadInto(texts, programFolder, language))
        return texts;
    // A load that failed may have set some texts already; starting afresh keeps them from mixing
    // with the English ones.
    texts = standIns;
    // English is not tried a second time when it was the language that failed.
    if (language != kEnglishLanguage && LoadInto(texts, programFolder, kEnglishLanguage))
        return texts;
    return standIns;
}

bool HasLanguageFile(const std::filesystem::path& programFolder, const std::string& language)
{
    // With an error code to fill, is_regular_file answers false on failure instead of throwing.
    std::error_code ignored;
    return !language.empty() &&
        std::filesystem::is_regular_file(ResolveInFolder(programFolder, LanguageFilePath(language)), ignored);
}

std::vector<std::string> AvailableLanguages(const std::filesystem::path& programFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened sets error and gives the end iterator, so the list comes out
    // empty.
    for (const auto& entry :
         std::filesystem::directory_iterator(ResolveInFolder(programFolder, "language"), error)) {
        const std::string name = entry.path().filename().string();
        constexpr std::string_view kExtension = ".lng";
        // The name must be longer than the extension, so a file called just ".lng" gives no empty
        // name. "Dutch.LNG" gives "Dutch".
        if (name.size() > kExtension.size() &&
            EqualsIgnoringCase(std::string_view(name).substr(name.size() - kExtension.size()), kExtension))
            names.push_back(name.substr(0, name.size() - kExtension.size()));
    }
    // Directories are read in no set order; this one is by bytes, capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vdx
