#include "search/SearchCatalogue.h"

#include "catalogue/CatalogueFormat.h"
#include "text/CaseFold.h"
#include "text/LineReader.h"

namespace vdx {

void SearchHits::clear()
{
    m_text.clear();
    m_ends.clear();
}

void SearchHits::append(std::string_view mirrorName, std::string_view path)
{
    m_text.append(mirrorName);
    m_text.append(path);
    m_ends.push_back(m_text.size());
}

std::string_view SearchHits::hit(size_t index) const
{
    size_t begin = index == 0 ? 0 : size_t(m_ends[index - 1]);
    return std::string_view(m_text.data() + begin, size_t(m_ends[index]) - begin);
}

std::string WrapSearchPattern(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '*' && text.back() == '*')
        return std::string(text);
    std::string wrapped = "*";
    wrapped.append(text);
    wrapped.push_back('*');
    return wrapped;
}

Expected<WildcardPattern> CompileSearchPattern(std::string_view wrappedPattern)
{
    return WildcardPattern::Compile(Upper(wrappedPattern));
}

Expected<bool> SearchCatalogue(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                               const SearchHooks& hooks, SearchHits& hits)
{
    Expected<WildcardPattern> pattern = CompileSearchPattern(wrappedPattern);
    if (!pattern)
        return pattern.error();
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;

    bool inScope = false;
    bool cancelled = false;
    std::string mirrorName;
    std::string upperPath;
    std::string_view line;
    while (reader.next(line)) {
        std::string_view path = FirstField(line);
        if (PassesWholeLineTest(path)) {
            if (hooks.hitsAdded)
                hooks.hitsAdded();
            if (hooks.cancelRequested && hooks.cancelRequested()) {
                cancelled = true;
                break;
            }
            if (hooks.letEventQueueRun && !hooks.letEventQueueRun()) {
                cancelled = true;
                break;
            }
            mirrorName.assign(NameOfHeader(path));
            inScope = hooks.mirrorInScope ? hooks.mirrorInScope(mirrorName, inScope) : true;
        } else if (inScope && !line.empty() && line != kEndLine) {
            UpperInto(path, upperPath);
            if (pattern->matches(upperPath))
                hits.append(mirrorName, path);
        }
    }
    if (hooks.hitsAdded)
        hooks.hitsAdded();
    if (reader.error())
        return *reader.error();
    return cancelled;
}

SplitHit SplitSearchHit(std::string_view hit)
{
    size_t at = hit.find(":\\");
    if (at == std::string_view::npos)
        return {std::string(hit), std::string()};
    SplitHit split{std::string(hit.substr(0, at)), std::string(hit.substr(0, at))};
    split.nodeKey.append(hit.substr(at + 1));
    return split;
}

} // namespace vdx
