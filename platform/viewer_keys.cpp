/*
 * Turns viewer commands into one waiting move and a count of single-frame steps, which the Take
 * functions hand over and clear. All of it sits in one static state that SetViewerShow fills and
 * ViewerShowOver resets; pushes are dropped while no show is on.
 */
#include "platform/viewer_keys.h"

#include <algorithm>
#include <chrono>

#include "platform/pause.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ViewerState {
    bool on = false;
    std::size_t effect = 0;
    std::size_t effects = 0;
    std::span<const std::uint8_t> firstOrders;
    std::optional<std::size_t> move;
    int steps = 0;
    std::optional<SteadyClock::time_point> lastEffectStart;
};

ViewerState& Viewer()
{
    static ViewerState state;
    return state;
}

// Needs at least one effect, or effects - 1 would wrap; callers check v.on first, which implies
// that. Steps still waiting are dropped with the move.
void MoveTo(ViewerState& v, std::size_t effect)
{
    v.move = std::min(effect, v.effects - 1);
    v.steps = 0;
}

}  // namespace

void SetViewerShow(std::span<const std::uint8_t> firstOrders)
{
    ViewerState& v = Viewer();
    v = ViewerState{};
    v.on = !firstOrders.empty();
    v.effects = firstOrders.size();
    // Only a view is kept, so the caller's array must outlive the show.
    v.firstOrders = firstOrders;
}

void ViewerShowOver()
{
    Viewer() = ViewerState{};
}

std::span<const std::uint8_t> ViewerFirstOrders()
{
    return Viewer().firstOrders;
}

void SetViewerPlace(std::size_t effect)
{
    Viewer().effect = effect;
}

bool ViewerCommandsOn()
{
    return Viewer().on;
}

std::size_t ViewerEffect()
{
    return Viewer().effect;
}

void PushViewerCommand(ViewerCommand command)
{
    ViewerState& v = Viewer();
    if (!v.on) return;
    // Quick presses add up: on effect 2, two NextEffect commands before the move is taken give 3,
    // then 4.
    const std::size_t from = v.move.value_or(v.effect);
    switch (command) {
    case ViewerCommand::NextEffect:
        if (from + 1 < v.effects) MoveTo(v, from + 1);
        break;
    case ViewerCommand::EffectStart: {
        // Pressed again soon: the effect before, as a music player's
        // "previous" goes back once it has just gone to the start.
        const SteadyClock::time_point now = SteadyClock::now();
        // Measured from the latest press, as each one renews the time: on effect 3, quick presses
        // lead to 3, 2, 1.
        const bool again =
            v.lastEffectStart && std::chrono::duration<double>(now - *v.lastEffectStart).count() < ViewerRepeatSeconds;
        v.lastEffectStart = now;
        MoveTo(v, again && from > 0 ? from - 1 : from);
        break;
    }
    case ViewerCommand::Step:
        if (ShowPaused() && !v.move) ++v.steps;
        break;
    case ViewerCommand::ShowStart:
        MoveTo(v, 0);
        break;
    }
}

void PushViewerGoTo(std::size_t effect)
{
    ViewerState& v = Viewer();
    if (v.on && effect < v.effects) MoveTo(v, effect);
}

std::optional<std::size_t> PendingViewerMove()
{
    return Viewer().move;
}

std::optional<std::size_t> TakeViewerMove()
{
    ViewerState& v = Viewer();
    const std::optional<std::size_t> move = v.move;
    v.move.reset();
    return move;
}

bool TakeViewerStep()
{
    ViewerState& v = Viewer();
    if (v.steps == 0) return false;
    --v.steps;
    return true;
}
