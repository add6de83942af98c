// The viewer's keys and the timeline in the page: the page's key handler
// hands the moves and the step in here, and its timeline reads the
// effects' first orders and the effect on the screen (the song's place it
// reads from the kit's sound output), and moves with a click.
#include <emscripten.h>

#include "platform/viewer_keys.h"

// The page's numbers for the commands: 0 the next effect, 1 this effect's
// start, 2 a step, 3 the show's start. 1 when taken; 0 while the show is
// not playing, when the key is what it always was.
extern "C" EMSCRIPTEN_KEEPALIVE int WebViewerKey(int command)
{
    if (!ViewerCommandsOn() || command < 0 || command > 3) return 0;
    constexpr ViewerCommand Commands[] = {ViewerCommand::NextEffect, ViewerCommand::EffectStart, ViewerCommand::Step,
                                          ViewerCommand::ShowStart};
    PushViewerCommand(Commands[command]);
    return 1;
}

// The effects of the show now playing; 0 while none plays.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTimelineEffects()
{
    return ViewerCommandsOn() ? static_cast<int>(ViewerFirstOrders().size()) : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebTimelineFirstOrder(int effect)
{
    const auto orders = ViewerFirstOrders();
    return effect >= 0 && static_cast<std::size_t>(effect) < orders.size() ? orders[static_cast<std::size_t>(effect)]
                                                                           : -1;
}

// The effect on the screen, or the one a waiting move goes to.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTimelineEffect()
{
    return static_cast<int>(PendingViewerMove().value_or(ViewerEffect()));
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebTimelineGoTo(int effect)
{
    if (effect >= 0) PushViewerGoTo(static_cast<std::size_t>(effect));
}
