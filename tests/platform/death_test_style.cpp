// The SDL test starts threads in this process; death tests then start a
// fresh copy of the program instead of forking this one.
#include <gtest/gtest.h>

namespace {

const bool ThreadsafeDeathTests = [] {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return true;
}();

}  // namespace
