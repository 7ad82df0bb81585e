// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "convert/LegacyConverter.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueStore.h"
#include "io/FileCommit.h"
#include "io/LineReader.h"
#include "io/LineWriter.h"
#include "text/CaseFold.h"

#include <sys/stat.h>

namespace vdx {

namespace {

// Turns a catalogue of an earlier generation into a current one, line by line. CheckConversion is
// meant to run first: it reads the source's first line and returns a refusal or the generation,
// which the caller hands to ConvertLegacyCatalogue. That opens the source again and passes each
// line through ConvertLine into the new target, without repeating the checks on names or format.
constexpr std::string_view kSecondGenerationLine = "/qt2/";

// False for a line that is dropped.
bool ConvertLine(std::string_view line, LegacyGeneration generation, std::string& converted)
{
    // Dropped wherever it stands and for either generation, not only as the first line.
    if (line == kSecondGenerationLine)
        return false;
    converted.assign(line);
    if (line == kEndLine)
        return true;
    if (PassesWholeLineTest(line)) {
        // "<abcd12345678>" has 14 characters: the first 5, "<abcd", are kept and ">" is put back,
        // giving "<abcd>". With ten characters just "<>" remains.
        if (generation == LegacyGeneration::First && line.size() >= 10) {
            converted.resize(line.size() - 9);
            converted.push_back('>');
        }
        return true;
    }
    converted.append("/0");
    return true;
}

MaybeError WriteConverted(LineReader& source, LineWriter& out, LegacyGeneration generation)
{
    out.writeLine(kMagicLine);
    std::string converted;
    std::string_view line;
    while (!out.failed() && source.next(line))
        if (ConvertLine(line, generation, converted))
            out.writeLine(converted);
    // Only a reading error is returned; a failed write ends the loop and stays recorded in out.
    return source.error();
}

bool EndsInBup(const std::string& name)
{
    // The length is tested first because size() - 4 would wrap around for a shorter name and
    // substr would throw.
    return name.size() >= 4 && EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".BUP");
}

std::filesystem::path Normalised(const std::string& name)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error)
        return std::filesystem::path(name).lexically_normal();
    // Works for a target that does not exist yet: links are resolved in the part of the path that
    // exists, and the rest is only tidied as text.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

bool NameTheSameFile(const std::string& a, const std::string& b)
{
    struct stat infoA {};
    struct stat infoB {};
    if (::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    return Normalised(a) == Normalised(b);
}

}  // namespace

MaybeError ConvertLegacyCatalogue(const std::filesystem::path& source, const std::filesystem::path& target,
                                  LegacyGeneration generation)
{
    // Opened before ReplaceFile is called, so an unreadable source ends the conversion before the
    // target is involved.
    LineReader reader;
    if (MaybeError error = reader.open(source))
        return error;
    // The converted catalogue is a new one: a store beside the target keeps
    // no facts of what was there.
    return ReplaceFile(
        target, [&](LineWriter& out) { return WriteConverted(reader, out, generation); },
        [&target](FileChange& change) {
            AddStoreSteps(change, {target, {}, std::nullopt, {}});
        });
}

Expected<ConversionCheck> CheckConversion(const std::string& sourceName, const std::string& targetName)
{
    if (sourceName.empty())
        return ConversionCheck{kTextConvertNamesWrong};
    ConversionCheck check;
    {
        LineReader reader;
        if (MaybeError error = reader.open(sourceName))
            return *error;
        std::string_view firstLine;
        // A false result can mean the end or a failed read, so the error is asked for before the
        // file is called empty.
        if (!reader.next(firstLine)) {
            if (reader.error())
                return *reader.error();
            return Error{"Cannot convert \"" + sourceName + "\": the file is empty"};
        }
        if (firstLine == kMagicLine)
            return ConversionCheck{kTextAlreadyCurrent};
        if (firstLine == kSecondGenerationLine)
            check.generation = LegacyGeneration::Second;
    }
    if (!EndsInBup(sourceName) || !EndsInBup(targetName))
        return ConversionCheck{kTextNotBupNames};
    if (targetName.empty() || NameTheSameFile(sourceName, targetName))
        return ConversionCheck{kTextConvertNamesWrong};
    return check;
}

}  // namespace vdx
