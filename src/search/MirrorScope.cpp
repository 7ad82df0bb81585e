// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/MirrorScope.h"

#include "common/AppState.h"
#include "platform/EventQueue.h"

namespace vdx {

// With selected mirrors the previous decision counts only for an empty list, as any item
// overwrites it.
bool MirrorInScope(std::string_view mirrorName, MirrorScope scope,
                   const std::vector<MirrorListItem>& mirrorList, bool previousDecision)
{
    bool decision = previousDecision;
    for (const MirrorListItem& item : mirrorList) {
        if (scope == MirrorScope::AllMirrors) {
            decision = true;
        } else if (item.selected && item.name == mirrorName) {
            // Returns at once because a later item would reset the decision to false. An
            // unselected item of the same name does not end the walk, so a selected one further on
            // still counts.
            return true;
        } else {
            decision = false;
        }
    }
    return decision;
}

MirrorReadingHooks WindowReadingHooks(const AppState& state, EventQueue& events,
                                      std::function<MirrorScope()> scope,
                                      std::function<std::vector<MirrorListItem>()> mirrorList)
{
    MirrorReadingHooks hooks;
    // The state and the event queue are captured by reference, so both must outlive the hooks.
    hooks.cancelRequested = [&state] { return state.cancelRequested; };
    hooks.letEventQueueRun = [&state, &events] {
        // Events run before the flag is read, since handling them may be what ends the program.
        events.processEvents();
        return !state.programEnded;
    };
    hooks.mirrorInScope = [scope = std::move(scope),
                           mirrorList = std::move(mirrorList)](std::string_view name, bool previous) {
        // Both functions are called again for each mirror, so a change made during the reading
        // applies from the next header on.
        return MirrorInScope(name, scope(), mirrorList ? mirrorList() : std::vector<MirrorListItem>{},
                             previous);
    };
    return hooks;
}

}  // namespace vdx
