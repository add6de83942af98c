// The one synchronous program gives the browser its turn through these.
// Only platform/web/*.cpp include this.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_WEB
#error "platform/web/ is the page's own: other code includes the headers at platform/'s top"
#endif

// After each present: the page draws, takes keys and plays on.
void YieldAfterPresent();
// At most every few tens of milliseconds, so that long stretches without a
// present (the progress bar) still show.
void YieldNowAndThen();
