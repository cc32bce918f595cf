// A share that does not answer (a network file system whose server is gone) does not hold
// the window: it opens with the share in its lists, touched only when the user picks it.
// The share is a FUSE mount made by a helper in a mount namespace of its own; a helper that
// waits on it is freed by its watchdog and says so, one that hangs anyway is killed.
#include <gtest/gtest.h>

#include <chrono>

#include "RunProcess.h"
#include "TempDir.h"

namespace nametables::testing {
namespace {

TEST(DeadShare, WindowOpensWithAShareThatDoesNotAnswer) {
    TempDir dir;
    dir.MakeDir("share");
    dir.Write("bank.img", "x");
    bool timedOut = false;
    const ProcessResult result =
        WaitProcessFor(StartProcess(NAMETABLES_DEAD_SHARE_WINDOW_EXE, {dir.Path()}),
                       std::chrono::seconds(120), timedOut);
    ASSERT_FALSE(timedOut) << "the helper hung: " << result.err;
    if (result.ExitedWith(77)) GTEST_SKIP() << result.err;
    EXPECT_FALSE(result.ExitedWith(2)) << "the window waited on the share";
    EXPECT_TRUE(result.ExitedWith(0)) << result.status << "\n" << result.err;
}

}  // namespace
}  // namespace nametables::testing
