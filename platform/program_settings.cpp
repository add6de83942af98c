/*
 * Defines the program's two shared settings; automatic detection is on by default.
 */
#include "platform/program_settings.h"

ShortString TempDir;
bool AutoDetect = true;
