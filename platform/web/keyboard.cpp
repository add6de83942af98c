// The key queue in the page: the page's key handler pushes, the program
// reads; a wait for a key hands the browser its turn until one comes.
#include "platform/keyboard.h"

#include <deque>

#include <emscripten.h>

#include "platform/console.h"
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

constexpr int KeyWaitMs = 50;

// The card menu is the first question the program asks, the base, IRQ and
// DMA menus the only others: a click answers them as --card=1 does.
constexpr std::uint8_t FirstClickKey = '1';
constexpr std::uint8_t LaterClickKey = '\r';

std::deque<std::uint8_t>& Queue()
{
    static std::deque<std::uint8_t> queue;
    return queue;
}

bool AnyKeyRead = false;

}  // namespace

bool KeyHit()
{
    // Every frame asks: without a canvas, whose presents yield, this is
    // where keys get their chance to come in.
    YieldNowAndThen();
    return !Queue().empty();
}

std::uint8_t GetKey()
{
    FlushConsole();
    while (Queue().empty()) web_wait_for_key(KeyWaitMs);
    const std::uint8_t key = Queue().front();
    Queue().pop_front();
    AnyKeyRead = true;
    return key;
}

void PushKey(std::uint8_t key)
{
    Queue().push_back(key);
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyPressed(int key)
{
    PushKey(static_cast<std::uint8_t>(key));
}

// The page calls it for a click while the program waits for a key.
extern "C" EMSCRIPTEN_KEEPALIVE void WebClicked()
{
    PushKey(AnyKeyRead ? LaterClickKey : FirstClickKey);
}
