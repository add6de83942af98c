#include <gtest/gtest.h>

#include <string>

#include "driver/builtin_data.h"

TEST(BuiltinTable, HoldsTheFourFilesInTheOrderTheyAreWritten)
{
    const char* expected[] = {"module.tmp", "gus.mse", "font2.pcx", "kule.vex"};
    for (std::size_t i = 0; i < BuiltinFileCount; ++i) {
        EXPECT_EQ(std::string(BuiltinFiles[i].name), expected[i]) << "entry " << i;
        // Even an empty module needs a pointer that ExtractFiles can write from.
        EXPECT_NE(BuiltinFiles[i].bytes, nullptr) << expected[i];
    }
    for (std::size_t i = 1; i < BuiltinFileCount; ++i) {
        EXPECT_GT(BuiltinFiles[i].size, 0u) << expected[i];
    }
}
