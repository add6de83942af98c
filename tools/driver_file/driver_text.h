// Reading the driver file's settings from assets/gus_driver.txt.
#pragma once

#include <string>

#include "platform/driver_file_format.h"

struct DriverText {
    DriverFileInfo info;
    std::string error;  // empty when every setting was read once and fits
};

DriverText ReadDriverText(const std::string& text);
