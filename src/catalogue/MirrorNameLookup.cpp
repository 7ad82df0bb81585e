// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorNameLookup.h"

#include "catalogue/CatalogueStore.h"
#include "text/CodePage.h"

namespace vdx {

namespace {

std::string StoredForm(std::string_view typed)
{
    return EncodeCp1252(QString::fromUtf8(typed.data(), qsizetype(typed.size())));
}

std::string ShownUtf8(std::string_view stored)
{
    return DecodeCp1252(stored).toStdString();
}

}  // namespace

std::string FullNameToKeep(std::string_view typed)
{
    return ShownUtf8(StoredForm(typed)) == typed ? std::string() : std::string(typed);
}

MaybeError CheckTypedMirrorName(const std::filesystem::path& catalogue, std::string_view typed)
{
    // A name that survives the round trip is accepted here without reading the catalogue or the
    // store.
    if (FullNameToKeep(typed).empty())
        return std::nullopt;
    const std::string stored = StoredForm(typed);
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    if (!sections)
        return std::nullopt;  // the command's own reading says what is wrong
    Expected<std::optional<StoreReader>> store = StoreReader::Open(catalogue);
    std::string other;
    bool listed = false;
    for (const SectionOnDisk& section : *sections) {
        if (!section.listed || section.name != stored)
            continue;
        listed = true;
        std::string fullName;
        // With no store, an unreadable one or no facts for the section, fullName stays empty. That
        // never equals typed, which is not empty here, so the name is refused rather than guessed.
        if (store && *store)
            if (Expected<std::optional<SectionFacts>> facts =
                    (*store)->factsOf(section.digest, NamesRead::None);
                facts && *facts)
                fullName = (*facts)->fullName;
        // A match does not end the search, since a later section may share the stored name. With
        // "Книги" typed and sections kept as "Книги" and "Архив", the first passes and the second
        // stops the loop with other set to "Архив".
        if (fullName == typed)
            continue;
        other = fullName.empty() ? ShownUtf8(stored) : fullName;
        break;
    }
    // An empty other with listed set means every section of that stored name matched.
    if (!listed || other.empty())
        return std::nullopt;  // no mirror of that stored name: the command says so
    const std::string storedText = ShownUtf8(stored);
    return Error{"The catalogue \"" + catalogue.string() + "\" has no mirror named \"" + std::string(typed) +
                 "\": the catalogue stores that name as \"" + storedText + "\", which names the mirror \"" +
                 other + "\". To mean that one, give its stored name \"" + storedText + "\"."};
}

}  // namespace vdx
