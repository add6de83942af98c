// The program runs on the page's main thread under ASYNCIFY: every yield
// unwinds to the browser and comes back where it left.
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

constexpr double YieldIntervalMs = 30;
double LastYieldMs = 0;

}  // namespace

void YieldAfterPresent()
{
    // As a window's presents wait for the vertical blank.
    web_yield(1);
    LastYieldMs = web_now_ms();
}

void YieldNowAndThen()
{
    const double now = web_now_ms();
    if (now - LastYieldMs < YieldIntervalMs) return;
    web_yield(0);
    LastYieldMs = web_now_ms();
}
