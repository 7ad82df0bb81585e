#include "search/MirrorScope.h"

namespace vdx {

bool MirrorInScope(std::string_view mirrorName, MirrorScope scope,
                   const std::vector<MirrorListItem>& mirrorList, bool previousDecision)
{
    bool decision = previousDecision;
    for (const MirrorListItem& item : mirrorList) {
        if (scope == MirrorScope::AllMirrors) {
            decision = true;
        } else if (item.selected && item.name == mirrorName) {
            return true;
        } else {
            decision = false;
        }
    }
    return decision;
}

} // namespace vdx
