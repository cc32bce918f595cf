// An export lets events through at once, then about sixty times a second; when painting a
// frame takes long, less often, so that painting stays a small share of the walk.
#include <gtest/gtest.h>

#include <chrono>

#include "window/YieldPacer.h"

namespace nametables::testing {
namespace {

using std::chrono::milliseconds;

struct PaceCase {
    const char* name;
    milliseconds frame;     // how long the last yield took
    milliseconds interval;  // the wait after it before the next yield is due
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class YieldPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(YieldPace, NextYieldIsDueAfterTheInterval) {
    std::chrono::steady_clock::time_point now{};
    YieldPacer pacer([&now] { return now; });
    ASSERT_TRUE(pacer.Due()) << "the first time is due at once";
    pacer.FrameTook(GetParam().frame);
    now += GetParam().interval - milliseconds(1);
    EXPECT_FALSE(pacer.Due());
    now += milliseconds(1);
    EXPECT_TRUE(pacer.Due());

    pacer.Restart();  // a new walk: at once again, whatever the last frame cost
    EXPECT_TRUE(pacer.Due());
    now += milliseconds(16);
    EXPECT_TRUE(pacer.Due());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, YieldPace,
    ::testing::Values(PaceCase{"CheapFrame", milliseconds(0), milliseconds(16)},
                      PaceCase{"FrameOfAMillisecond", milliseconds(1), milliseconds(20)},
                      PaceCase{"SlowFrame", milliseconds(5), milliseconds(100)},
                      PaceCase{"FrameThatWaitedLong", milliseconds(2000), milliseconds(250)}),
    [](const ::testing::TestParamInfo<PaceCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace nametables::testing
