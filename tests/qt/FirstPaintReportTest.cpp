// The start-up benchmark's hook: asked through its variable, a window writes the monotonic
// time of its first painted frame once and closes the descriptor; not asked, it adds nothing.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>
#include <ctime>
#include <string>

#include "PlatformFixture.h"
#include "platform/qt/FirstPaintReport.h"

namespace nametables::testing {
namespace {

double MonotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Everything the pipe's read end gives until it is closed, letting events through while
// it waits (the window writes from its event loop).
std::string ReadUntilClosed(int fd) {
    std::string text;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        QCoreApplication::processEvents();
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return text;  // every write end closed
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        if (got < 0) ::usleep(1000);
    }
    ADD_FAILURE() << "the report's descriptor was never closed";
    return text;
}

TEST(FirstPaintReport, AskedWindowWritesItsFirstPaintTimeOnceAndCloses) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    ::setenv(FirstPaintVariable, std::to_string(fds[1]).c_str(), 1);
    QWidget window;
    new QLabel(QStringLiteral("System A"), &window);
    ReportFirstPaint(window);
    ::unsetenv(FirstPaintVariable);
    const double before = MonotonicSeconds();
    window.show();
    const std::string report = ReadUntilClosed(fds[0]);
    const double after = MonotonicSeconds();
    ::close(fds[0]);

    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.find('\n'), report.size() - 1) << report;  // one line
    char* end = nullptr;
    const double painted = std::strtod(report.c_str(), &end);
    EXPECT_EQ(*end, '\n') << report;
    EXPECT_GE(painted, before);
    EXPECT_LE(painted, after);
    // ReadUntilClosed saw the end of the pipe: the window closed the descriptor, so a later
    // paint never writes to whatever takes its number.
}

TEST(FirstPaintReport, UnaskedOrUnusableVariableAddsNothingToTheWindow) {
    for (const char* value : {static_cast<const char*>(nullptr), "", "3x", "-1"}) {
        SCOPED_TRACE(value == nullptr ? "unset" : value);
        if (value == nullptr) {
            ::unsetenv(FirstPaintVariable);
        } else {
            ::setenv(FirstPaintVariable, value, 1);
        }
        QWidget window;
        ReportFirstPaint(window);
        EXPECT_TRUE(window.children().isEmpty());
    }
    ::unsetenv(FirstPaintVariable);
}

}  // namespace
}  // namespace nametables::testing
