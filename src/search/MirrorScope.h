// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

struct AppState;
class EventQueue;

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

// What a search or a list export asks of its caller at each mirror's header
// line, in this order; any of them may be empty.
struct MirrorReadingHooks {
    // True stops the reading.
    std::function<bool()> cancelRequested;
    // Lets the event queue run. Returns false when the program ended
    // meanwhile: reading stops at once.
    std::function<bool()> letEventQueueRun;
    // The scope decision for a mirror, from the main window's list as it is
    // at that moment (see MirrorInScope).
    std::function<bool(std::string_view mirrorName, bool previousDecision)> mirrorInScope;
};

// The hooks of a reading started from a window: it stops when the user
// cancels or the program ends (both as the state says), lets the event queue
// run, and decides each mirror by the scope the window shows and the main
// window's list (empty without one), both as they are at that moment.
MirrorReadingHooks WindowReadingHooks(const AppState& state, EventQueue& events,
                                      std::function<MirrorScope()> scope,
                                      std::function<std::vector<MirrorListItem>()> mirrorList);

}  // namespace vdx
