// The text of --help, each build's own: the Linux program names its
// command line, window and terminal; the page its address and keys.
#pragma once

#include <string>

std::string UsageText();
