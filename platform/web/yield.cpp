// The program runs on the page's main thread under ASYNCIFY: every yield
// unwinds to the browser and comes back where it left.
#include "platform/timer.h"
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

constexpr double YieldIntervalMs = 30;
double LastYieldMs = 0;

}  // namespace

void YieldAfterPresent()
{
    // The virtual clock does not follow the display: it runs as fast as it can.
    web_yield(ClockIsVirtual() ? 0 : 1);
    LastYieldMs = web_now_ms();
}

void YieldNowAndThen()
{
    const double now = web_now_ms();
    if (now - LastYieldMs < YieldIntervalMs) return;
    web_yield(0);
    LastYieldMs = web_now_ms();
}
