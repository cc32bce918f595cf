// What the window loads before its first frame: every library is milliseconds of each start.
// Through the program itself, started on the offscreen platform; the dynamic loader says
// which libraries it loads (LD_DEBUG).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "RunProcess.h"
#include "TempDir.h"

namespace nametables::testing {
namespace {

// What has been written to a capture so far.
std::string CapturedSoFar(int fd) {
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// Neither Qt's image format plugins (the drive and folder icons were read through Qt's image
// reader, which tried every plugin on them first and so loaded each: SVG, JPEG, ...), nor
// the SVG icon engine (the program's icon was its SVG), nor the catalogue's SQLite and
// libblkid, which only the Find window and adding to the catalogue use.
TEST(WindowStart, NoImagePluginNorCatalogueLibraryIsLoadedBeforeTheFirstFrame) {
    TempDir root;
    TempDir runtime;
    const std::string program = root / "nametables";
    std::filesystem::copy_file(NAMETABLES_EXE, program);
    root.MakeDir("data/sub");
    root.Write("data/a.img", std::string(64, '.'));
    root.Write("CONFIG.INI", "[Path]\r\nDirectory=" + (root / "data") + "\r\n");

    ProcessSetup setup;
    setup.workingDirectory = root.Path();
    // The first frame is reported on standard output, which the test reads as it comes.
    setup.environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.Path(),
                         "HOME=" + root.Path(), "NAMETABLES_FIRST_PAINT_FD=1", "LD_DEBUG=libs"};
    const StartedProcess started = StartProcess(program, {}, setup);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool painted = false;
    while (!painted && std::chrono::steady_clock::now() < end) {
        painted = CapturedSoFar(started.capturedOut).find('\n') != std::string::npos;
        if (!painted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(started.pid, SIGTERM);
    bool timedOut = false;
    const ProcessResult result = WaitProcessFor(started, std::chrono::seconds(60), timedOut);
    ASSERT_TRUE(painted) << "no first frame reported\n" << result.err.substr(0, 4000);
    // The loader names what it loads.
    EXPECT_NE(result.err.find("libQt6Widgets"), std::string::npos);
    EXPECT_EQ(result.err.find("/imageformats/"), std::string::npos);
    EXPECT_EQ(result.err.find("/iconengines/"), std::string::npos);
    EXPECT_EQ(result.err.find("libQt6Svg"), std::string::npos);
    EXPECT_EQ(result.err.find("libsqlite3.so"), std::string::npos);
    EXPECT_EQ(result.err.find("libblkid.so"), std::string::npos);
}

}  // namespace
}  // namespace nametables::testing
