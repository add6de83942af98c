// The text of --help, each build's own: the Linux program names its
// command line, window and terminal; the page its address and keys.
#pragma once

#include <string>
#include <string_view>

std::string UsageText();
// The line after a wrong argument that says where the usage is.
std::string_view TryHelpLine();
