// The program-wide settings that the command line gives.
#pragma once

#include "platform/short_string.h"

extern ShortString TempDir;
extern bool AutoDetect;
