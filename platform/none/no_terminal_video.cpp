// A build without the terminal video: its entry in the outputs table shows
// nothing.
#include "platform/output.h"

extern const Output TerminalOutput{.name = "term", .role = OutputRole::Video};
