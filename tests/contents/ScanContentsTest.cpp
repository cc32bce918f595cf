/*
 * Checks ScanContents against real files: an empty file, a file larger than the scan limit, paths
 * that are not regular files, descriptors left open, and a file without read permission. Each
 * failure must raise an Error whose text names the path and the system's reason. The permission
 * test cannot fail a read as root, so when run as root it copies this program and runs that one
 * test again as the user nobody. The copy learns that it is the copy from AsNobodyVariable in its
 * environment. It reports its result only through its exit status and gtest's log.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "RunProcess.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "contents/ScanContents.h"
#include "platform/core/Error.h"

namespace nametables {
namespace {

using testing::ByteBuilder;
using testing::TempDir;

// The scan must throw, and the error text must carry both the path and the reason.
void ExpectScanError(const std::string& path, const std::string& reason) {
    testing::ExpectError([&] { ScanContents(path); }, path, reason);
}

// The directory iterator holds a descriptor of its own while it walks, so every count includes it;
// comparing two counts cancels it out.
std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(ScanContents, EmptyFileGivesNoTables) {
    TempDir dir;
    EXPECT_TRUE(ScanContents(dir.Write("empty.dat", "")).empty());
}

TEST(ScanContents, LargeFileIsSearchedOnlyUpToTheLimit) {
    ByteBuilder file;
    // Only A and B can be found: the scan may read no further than ScanLimit bytes.
    file.FullTable("A").FillTo(ScanLimit - 257).FullTable("B");  // B's marker at the limit
    // These three tables lie past the limit, so finding any of them makes the size check below
    // fail.
    for (std::size_t at : {25000u, 500000u, 1048000u}) file.FillTo(at).FullTable("Late");
    // Pads the file to 1 << 20 = 1048576 bytes, just past the last Late table at 1048000.
    file.FillTo(1 << 20);
    TempDir dir;

    const FileContents contents = ScanContents(dir.Write("large.dat", file.Data()));
    ASSERT_EQ(contents.size(), 2u);
    // Both tables must hold all NamesPerTable names in order, numbered from 1, so a shifted or
    // partly decoded table fails here.
    for (std::size_t j = 0; j < NamesPerTable; ++j) {
        const int number = static_cast<int>(j) + 1;
        EXPECT_EQ(contents[0][j], ByteBuilder::Name("A", number));
        EXPECT_EQ(contents[1][j], ByteBuilder::Name("B", number));
    }
}

TEST(ScanContentsErrors, PathsThatAreNoRegularFileRaiseNamingPathAndReason) {
    TempDir dir;
    // Used below as the parent of a path, so opening under it fails with "Not a directory".
    const std::string regular = dir.Write("regular.dat", ByteBuilder().FullTable("A").String());

    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);

    const std::string socketPath = dir / "socket";
    // Binding a Unix socket leaves a socket file at the path. Closing the listener afterwards does
    // not remove that file.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so the path must be shorter than the
    // array.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(listener);

    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The first three fail when the path is opened and give the system's text. The last three can
    // be opened, or at least looked up, but must be refused as "not a regular file".
    const Case cases[] = {
        {"missing file", dir / "missing.dat", "No such file or directory"},
        {"path under a regular file", regular + "/inner.dat", "Not a directory"},
        {"directory", dir.MakeDir("folder"), "Is a directory"},
        {"FIFO without a writer", fifo, "not a regular file"},
        {"character device", "/dev/null", "not a regular file"},
        {"socket", socketPath, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening a FIFO with no writer could wait for ever; should the scan ever try,
        // the alarm ends the test program instead of hanging it.
        ::alarm(30);
        ExpectScanError(c.path, c.reason);
        ::alarm(0);
    }
}

TEST(ScanContents, ClosesTheFileWhetherItSucceedsOrFails) {
    TempDir dir;
    const std::string good = dir.Write("good.dat", ByteBuilder().FullTable("A").String());
    const std::string empty = dir.Write("empty.dat", "");
    // Counted after TempDir and the files exist, so only descriptors the scans leave open can
    // change the count.
    const std::size_t before = OpenDescriptorCount();

    EXPECT_EQ(ScanContents(good).size(), 1u);
    EXPECT_TRUE(ScanContents(empty).empty());
    EXPECT_THROW(ScanContents(dir / "missing.dat"), Error);
    // Scanning a directory must also throw without keeping a descriptor.
    EXPECT_THROW(ScanContents(dir.Path()), Error);
    // A regular file that opens but cannot be read: the scan fails after the open.
    ExpectScanError("/proc/self/mem", "Input/output error");

    EXPECT_EQ(OpenDescriptorCount(), before);
}

// Set in the environment of the copy of this program that runs as the user nobody.
constexpr const char* AsNobodyVariable = "NAMETABLES_TEST_AS_NOBODY";

// Run by a user whom permissions stop: a file without read permission cannot be scanned.
void ExpectUnreadableFileRaises() {
    // Runs directly for a user without root, and inside the copy that runs as nobody.
    TempDir dir;
    const std::string path = dir.Write("locked.dat", ByteBuilder().FullTable("A").String());
    ASSERT_EQ(::chmod(path.c_str(), 0), 0) << std::strerror(errno);
    // A user who can still read a mode-0 file, for example through capabilities, cannot show the
    // failure, so the test skips instead of failing.
    if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads any file";
    ExpectScanError(path, "Permission denied");
}

// A directory under /tmp that the user nobody can enter, removed at the end.
class SharedDir {
public:
    // mkdtemp replaces the X's in place and creates the directory with mode 0700. Widening it to
    // 0755 lets nobody enter it and run the program copied into it.
    SharedDir() {
        std::string pattern = "/tmp/nametables-nobody-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    // Errors are ignored, since a destructor must not throw.
    ~SharedDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SharedDir(const SharedDir&) = delete;
    SharedDir& operator=(const SharedDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(ScanContentsErrors, UnreadableFileRaisesPermissionDenied) {
    // The copy running as nobody has the variable set and is no longer root, so it takes this
    // branch and never starts another copy.
    if (std::getenv(AsNobodyVariable) != nullptr || ::geteuid() != 0) {
        ExpectUnreadableFileRaises();
        return;
    }
    // Root reads every file, so this same test runs again in a copy of this program as
    // the user nobody.
    std::string setpriv;
    // Takes the first of the two usual places that holds an executable setpriv.
    for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv"}) {
        if (::access(candidate, X_OK) == 0) {
            setpriv = candidate;
            break;
        }
    }
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    if (setpriv.empty() || nobody == nullptr || nogroup == nullptr) {
        GTEST_SKIP() << "needs setpriv, the user nobody and the group nogroup";
    }

    SharedDir shared;
    const std::string program = shared.Path() + "/contents_tests";
    // The copy sits in a directory that nobody can enter and execute from.
    std::filesystem::copy_file("/proc/self/exe", program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::string home = shared.Path() + "/home";
    const std::string tmp = shared.Path() + "/tmp";
    // HOME and TMPDIR for the child point here, owned by nobody with mode 0700, so the child has
    // writable places of its own.
    for (const std::string& own : {home, tmp}) {
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0) << std::strerror(errno);
        ASSERT_EQ(::chown(own.c_str(), nobody->pw_uid, nogroup->gr_gid), 0) << std::strerror(errno);
    }

    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    // Restricts the child to exactly this test, by its suite and test name.
    const std::string filter =
        std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    testing::ProcessSetup setup;
    setup.environment = {"HOME=" + home, "TMPDIR=" + tmp, std::string(AsNobodyVariable) + "=1"};
    // Sets the real and effective user and group to nobody and nogroup, and clears the
    // supplementary groups so that root's groups cannot grant read access.
    const testing::ProcessResult run = testing::RunProcess(
        setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", program, filter},
        setup);

    // The child must exit with 0 and pass exactly one test. A skip is treated as failure, because
    // a child that could still read the file would skip rather than check anything.
    const std::string log = run.out + run.err;
    EXPECT_TRUE(run.ExitedWith(0)) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
    EXPECT_EQ(log.find("SKIPPED"), std::string::npos) << log;
}

}  // namespace
}  // namespace nametables
