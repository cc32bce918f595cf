/*
 * Tests the directory listings on a fixture directory holding regular files, hidden names,
 * subdirectories, symbolic links of every sort, a FIFO and a socket. ListFiles is expected to
 * keep, in NameLess order, the visible regular files the mask matches, links to them included.
 * ListSubdirectories keeps the visible directories and the links to them, and ReadDirectoryLevel
 * gives both in one pass but drops linked subdirectories. Paths that cannot be listed raise an
 * error carrying the path and the errno text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "platform/core/FileList.h"

namespace nametables {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempDir;

// A directory holding every kind of entry the lists must sort out.
class ListFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Case-differing pairs, a name with brackets, bytes above 0x7F and dotted names test
        // order, mask and hiding together.
        for (const char* name : {"c", "B", "b.dat", "a.txt", "A.txt", "[*]name", "\xff\xfe.img",
                                 ".hidden", ".hidden.txt", "LIST.TXT"}) {
            dir_.Write(name, "");
        }
        for (const char* name : {"sub", "Zed", "alpha.d", ".git"}) dir_.MakeDir(name);
        // A link to a file, a dangling one, one to a directory, a hidden one and one pointing at
        // itself; none of the dangling or looping ones is expected in any list.
        Link("a.txt", "link.txt");
        Link("nowhere", "dangling.txt");
        Link("sub", "sublink");
        Link("a.txt", ".hidden-link");
        Link("loop", "loop");
        // The FIFO and the socket carry ".txt" names that "*.txt" would match, so only their type
        // keeps them out of the lists.
        ASSERT_EQ(::mkfifo((dir_ / "pipe.txt").c_str(), 0600), 0);
        MakeSocket(dir_ / "socket.txt");
    }

    void Link(const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(target.c_str(), (dir_ / name).c_str()), 0) << name;
    }

    // Binding a Unix socket to a path leaves a socket entry in the directory; the descriptor is
    // closed at once, since only that entry is needed.
    void MakeSocket(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must hold the path and its terminating NUL, which the memcpy copies as size + 1
        // bytes.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    TempDir dir_;
};

TEST_F(ListFilesTest, ListsVisibleRegularFilesInFoldedOrder) {
    // Hidden names, directories, the dangling and looping links, the FIFO and the socket are all
    // absent, while link.txt is listed as a file. "LIST.TXT" follows "link.txt" because, folded,
    // "lin" sorts before "lis".
    EXPECT_THAT(ListFiles(dir_.Path(), "*.*"),
                ElementsAre("[*]name", "A.txt", "a.txt", "B", "b.dat", "c", "link.txt", "LIST.TXT",
                            "\xff\xfe.img"));
}

TEST_F(ListFilesTest, ListsOnlyNamesTheMaskMatches) {
    const struct {
        std::string mask;
        std::vector<std::string> names;
    } cases[] = {
        {"*.txt", {"A.txt", "a.txt", "link.txt", "LIST.TXT"}},
        {"b*;C", {"B", "b.dat", "c"}},
        {"[*]*", {"[*]name"}},
        {"*.img", {"\xff\xfe.img"}},
        {"sub*", {}},
        {"", {}},
        {" ; ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ListFiles(dir_.Path(), c.mask), c.names);
    }
}

TEST_F(ListFilesTest, ListsSubdirectoriesAndLinksToThem) {
    EXPECT_THAT(ListSubdirectories(dir_.Path()), ElementsAre("alpha.d", "sub", "sublink", "Zed"));
}

// One pass gives what a walk down the tree needs: the same files, and the subdirectories
// without the links to one; the directory is named by its device and inode.
TEST_F(ListFilesTest, DirectoryLevelHasTheFilesAndTheSubdirectoriesThatAreNoLinks) {
    for (const char* mask : {"*.*", "*.txt", "b*;C"}) {
        SCOPED_TRACE(mask);
        const DirectoryLevel level = ReadDirectoryLevel(dir_.Path(), mask, true);
        EXPECT_EQ(level.files, ListFiles(dir_.Path(), mask));
        // sublink, which ListSubdirectories lists, is missing here; the device and inode must
        // equal those stat gives for the directory.
        EXPECT_THAT(level.subdirectories, ElementsAre("alpha.d", "sub", "Zed"));
        struct stat info {};
        ASSERT_EQ(::stat(dir_.Path().c_str(), &info), 0);
        EXPECT_EQ(level.device, info.st_dev);
        EXPECT_EQ(level.inode, info.st_ino);
    }
    // Reached through a link: followed when asked, refused otherwise.
    EXPECT_THAT(ReadDirectoryLevel(dir_ / "sublink", "*", true).files, IsEmpty());
    testing::ExpectError([&] { ReadDirectoryLevel(dir_ / "sublink", "*", false); },
                         dir_ / "sublink", ErrorText(ENOTDIR));
}

TEST(ListFilesOrderTest, ManyNamesSharingLongPrefixesComeOutInNameOrder) {
    // Names that agree, apart from case, over their first 8 to 16 bytes and beyond, with
    // bytes above 0x7F on either side of the eighth byte.
    TempDir dir;
    std::vector<std::string> expected;
    const char* stems[] = {"report-2024-", "REPORT-2024-", "Report-2024-",     "rep\xe9rt-",
                           "rep",          "report-202",   "report-2024-\xff", "x"};
    for (const char* stem : stems) {
        for (int i = 0; i < 40; ++i) {
            // The numbers come from i * 7919 % 1000, for example 919, 838 and 757 for i = 1, 2 and
            // 3, and every third name (i = 0, 3, ...) ends in ".DAT" rather than ".dat".
            const std::string name =
                stem + std::to_string(i * 7919 % 1000) + (i % 3 ? ".dat" : ".DAT");
            if (std::find(expected.begin(), expected.end(), name) != expected.end()) continue;
            dir.Write(name, "");
            expected.push_back(name);
        }
    }
    // The expected order is whatever NameLess gives, so ListFiles must sort by that same rule.
    std::sort(expected.begin(), expected.end(), NameLess);
    EXPECT_EQ(ListFiles(dir.Path(), "*"), expected);
}

TEST(ListFilesEmptyTest, EmptyDirectoryGivesEmptyLists) {
    TempDir dir;
    EXPECT_THAT(ListFiles(dir.Path(), "*.*"), IsEmpty());
    EXPECT_THAT(ListSubdirectories(dir.Path()), IsEmpty());
}

TEST(ListFilesErrorTest, UnreadableDirectoryRaisesErrorNamingIt) {
    TempDir dir;
    const std::string file = dir.Write("file.dat", "x");
    const struct {
        std::string path;
        int errnum;
    } cases[] = {
        {dir / "missing", ENOENT},
        {file, ENOTDIR},
        {file + "/below", ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both listing functions must fail the same way on each bad path.
        for (const bool files : {true, false}) {
            testing::ExpectError(
                [&] {
                    if (files) {
                        ListFiles(c.path, "*.*");
                    } else {
                        ListSubdirectories(c.path);
                    }
                },
                c.path, ErrorText(c.errnum));
        }
    }
}

}  // namespace
}  // namespace nametables
