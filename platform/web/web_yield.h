// The one synchronous program gives the browser its turn through these.
// Only platform/web/*.cpp include this.
#pragma once

// After each present: the page draws, takes keys and plays on.
void YieldAfterPresent();
// At most every few tens of milliseconds, so that long stretches without a
// present (the progress bar) still show.
void YieldNowAndThen();
