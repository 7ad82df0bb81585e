#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// Which mirrors a search or a list export reads.
enum class MirrorScope { AllMirrors, SelectedMirrors };

// One item of the main window's mirror list as the scope rule sees it.
struct MirrorListItem {
    std::string name;  // code-page bytes
    bool selected = false;
};

// The decision for one mirror, taken afresh at each header line: with all
// mirrors every item of the list says yes; with selected mirrors a selected
// item of exactly that name says yes and ends the walk, every other item says
// no. An empty list leaves the previous decision.
bool MirrorInScope(std::string_view mirrorName, MirrorScope scope,
                   const std::vector<MirrorListItem>& mirrorList, bool previousDecision);

} // namespace vdx
