// A window backend's source that reads the terminal video's own header: the
// build must refuse it (tests/boundary/foreign_header.cmake).
#include "platform/term/picture_area.h"

TerminalSize WindowTerminalSize()
{
    return {};
}
