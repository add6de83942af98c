// The viewer's keys to move through the show (the next effect, the start
// of this one or the one before, the show's start, one frame while paused)
// as commands from every output to the part sequence and the pause. While
// the show is not playing nothing is taken: those keys are what they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

enum class ViewerCommand {
    NextEffect,  // Right, Page Down
    EffectStart,  // Left, Page Up; again within ViewerRepeatSeconds: the effect before
    Step,  // "." while paused: one frame
    ShowStart,  // Home
};

constexpr double ViewerRepeatSeconds = 1.0;

// The show plays (on) with effects that start to be seen at these orders
// of the song, or is over (off); the page's timeline shows them.
void SetViewerShow(std::span<const std::uint8_t> firstOrders);
void ViewerShowOver();
bool ViewerCommandsOn();
std::span<const std::uint8_t> ViewerFirstOrders();
// The effect now on the screen, told by the driver as each starts to be
// seen; the commands count from it.
void SetViewerPlace(std::size_t effect);
std::size_t ViewerEffect();

// Ignored while the show is not playing, a step also while it is not
// paused, the next effect after the last one.
void PushViewerCommand(ViewerCommand command);
// A click on the page's timeline: that effect.
void PushViewerGoTo(std::size_t effect);

// The effect the waiting moves lead to; a later move counts from it.
std::optional<std::size_t> PendingViewerMove();
std::optional<std::size_t> TakeViewerMove();
// True once for each step asked for.
bool TakeViewerStep();
