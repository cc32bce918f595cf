/*
 * Tests the path helpers: the string-only JoinPath, FileNamePart, CleanPath and AbsolutePath
 * through tables of input and output, then CurrentDirectory, FileExists and RequireDirectory
 * against a temporary directory with symbolic links. The string cases resolve ".." by text alone,
 * with no lookup in the filesystem. The working-directory tests change the process's directory,
 * and their fixture puts it back after each one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ExpectError.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "platform/core/Paths.h"

namespace nametables {
namespace {

using testing::TempDir;

struct PathCase {
    std::string input;
    std::string expected;
};

// A slash is added only when the directory does not already end in one; a ":" in the name is an
// ordinary byte.
TEST(PathsTest, JoinPathAddsOneSlash) {
    const struct {
        std::string directory, name, expected;
    } cases[] = {
        {"/", "a", "/a"},
        {"/d", "LIST.TXT", "/d/LIST.TXT"},
        {"/d/", "LIST.TXT", "/d/LIST.TXT"},
        {"/a b/c", "x:y", "/a b/c/x:y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory + " + " + c.name);
        EXPECT_EQ(JoinPath(c.directory, c.name), c.expected);
    }
}

// A path ending in "/" has an empty name part, and a path with no slash is all name.
TEST(PathsTest, FileNamePartIsWhatFollowsTheLastSlash) {
    const PathCase cases[] = {
        {"/d/LIST.TXT", "LIST.TXT"},
        {"/d/c:name.dat", "c:name.dat"},
        {"c:name", "c:name"},
        {"plain", "plain"},
        {"/d/", ""},
        {"/", ""},
        {"/\xff\xfe.img", "\xff\xfe.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FileNamePart(c.input), c.expected);
    }
}

// ".." at the root stays at the root, empty parts from "//" vanish, and "..." or "..b" are
// ordinary names. For "/a/../../b/./c/..", the first ".." drops "a", the second is held at "/",
// then "b" is kept and "c" dropped, leaving "/b".
TEST(PathsTest, CleanPathIsLexical) {
    const PathCase cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/a", "/a"},
        {"/a/", "/a"},
        {"//a//b/", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/..", "/a"},
        {"/a/b/../../..", "/"},
        {"/..", "/"},
        {"/../x", "/x"},
        {"/a/../../b/./c/..", "/b"},
        {"/a/...", "/a/..."},
        {"/a/..b/.c", "/a/..b/.c"},
        {"/x\xff/y", "/x\xff/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(CleanPath(c.input), c.expected);
    }
}

// A relative path is read from the base and then cleaned, so "../x" from "/home/u" gives
// "/home/x"; an absolute path, even "//abs", ignores the base.
TEST(PathsTest, AbsolutePathResolvesAgainstTheBase) {
    const struct {
        std::string path, base, expected;
    } cases[] = {
        {"sub", "/home/u", "/home/u/sub"},
        {"../x", "/home/u", "/home/x"},
        {"../../../..", "/home/u", "/"},
        {".", "/home/u/", "/home/u"},
        {"a//b/", "/", "/a/b"},
        {"/etc/../tmp", "/home/u", "/tmp"},
        {"//abs", "/home/u", "/abs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " against " + c.base);
        EXPECT_EQ(AbsolutePath(c.path, c.base), c.expected);
    }
}

// Changes the process's directory for one test and goes back afterwards.
class WorkingDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        saved_ = buffer;
    }
    // Restores the saved directory so that the tests after this one run where they started.
    void TearDown() override { ASSERT_EQ(::chdir(saved_.c_str()), 0); }

    std::string saved_;
    TempDir temp_;
};

TEST_F(WorkingDirectoryTest, CurrentDirectoryReadsLongPaths) {
    ASSERT_EQ(::chdir(temp_.Path().c_str()), 0);
    char physical[4096];  // the temporary directory may lie behind a link
    ASSERT_NE(::getcwd(physical, sizeof physical), nullptr);
    std::string expected = physical;
    // Six 200-byte parts add over 1200 bytes to the path.
    const std::string part(200, 'd');
    for (int i = 0; i < 6; ++i) {  // well past any first guess at the length
        ASSERT_EQ(::mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(part.c_str()), 0);
        expected += "/" + part;
    }
    // The expectation is built from getcwd's own answer for the temporary directory, so
    // CurrentDirectory must give the physical path as well.
    EXPECT_EQ(CurrentDirectory(), expected);
}

TEST_F(WorkingDirectoryTest, CurrentDirectoryThatWasRemovedRaises) {
    const std::string gone = temp_.MakeDir("gone");
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    // Only that an error is raised is checked here, not its text.
    testing::ExpectError([] { CurrentDirectory(); });
}

// Only missing, dangling, not-a-directory and empty paths count as absent; a link loop counts as
// present.
TEST(PathsTest, FileExistsFollowsLinksAndCountsOddFailuresAsExisting) {
    TempDir dir;
    const std::string file = dir.Write("file", "x");
    dir.MakeDir("sub");
    ASSERT_EQ(::symlink("file", (dir / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);

    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {file, true},
        {dir / "sub", true},
        {dir / "to-file", true},
        {dir / "missing", false},
        {dir / "dangling", false},
        {file + "/below", false},  // ENOTDIR
        {"", false},
        {dir / "loop", true},  // ELOOP: something is there; opening it will say what is wrong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.exists);
    }
}

TEST(PathsTest, RequireDirectoryAcceptsDirectoriesAndLinksToThem) {
    TempDir dir;
    const std::string sub = dir.MakeDir("sub");
    ASSERT_EQ(::symlink("sub", (dir / "to-sub").c_str()), 0);
    EXPECT_NO_THROW(RequireDirectory(sub));
    EXPECT_NO_THROW(RequireDirectory(dir / "to-sub"));
    EXPECT_NO_THROW(RequireDirectory("/"));
}

// A link to a file fails as the file itself does, with ENOTDIR, and an empty path fails with
// ENOENT.
TEST(PathsTest, RequireDirectoryNamesThePathAndTheReason) {
    TempDir dir;
    const std::string file = dir.Write("file", "x");
    ASSERT_EQ(::symlink("file", (dir / "to-file").c_str()), 0);
    const struct {
        std::string path;
        int errnum;
    } cases[] = {
        {dir / "missing", ENOENT},  {file, ENOTDIR}, {dir / "to-file", ENOTDIR},
        {file + "/below", ENOTDIR}, {"", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::ExpectError([&] { RequireDirectory(c.path); }, c.path, ErrorText(c.errnum));
    }
}

}  // namespace
}  // namespace nametables
