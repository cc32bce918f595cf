// The walk goes down a tree by descriptors: a directory swapped for a link is never
// followed, a tree deeper than any path is walked to its end, and a directory moved away
// under the walk is reported instead of leading it elsewhere.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "TableBytes.h"
#include "TempDir.h"
#include "WalkRecorder.h"

namespace nametables::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::string Banked(std::string_view prefix) {
    return ByteBuilder().Filler(20).FullTable(prefix).String();
}

// tree/a/b/in.img and tree/a/x.img; elsewhere/b/stranger.img is what a link would lead to.
struct SwapTree {
    TempDir temp;
    std::string root = temp.MakeDir("tree");
    SwapTree() {
        temp.MakeDir("tree/a/b");
        temp.MakeDir("elsewhere/b");
        temp.Write("tree/a/x.img", Banked("X"));
        temp.Write("tree/a/b/in.img", Banked("I"));
        temp.Write("elsewhere/stranger.img", Banked("S"));
        temp.Write("elsewhere/b/stranger.img", Banked("S"));
    }
    // Puts a link to elsewhere/ in the place of tree/a (kept as tree/a.old).
    void SwapA() const {
        ASSERT_EQ(::rename((temp / "tree/a").c_str(), (temp / "tree/a.old").c_str()), 0);
        ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), (temp / "tree/a").c_str()), 0);
    }
};

// Swapped between its parent's listing and its opening: reported, never followed.
TEST(WalkByDescriptors, DirectorySwappedForALinkBeforeItIsOpenedIsNotFollowed) {
    const SwapTree tree;
    WalkOptions options;
    options.recursive = true;
    options.beforeOpeningSubdirectory = [&](const std::string& directory) {
        if (directory == tree.root + "/a") tree.SwapA();
    };
    EXPECT_THAT(WalkLines(Paths({tree.root}), options),
                ElementsAre("listed " + tree.root, "problem " + tree.root + "/a: Not a directory"));
}

// Swapped once the walk is inside it: the walk goes on in the directory it opened (its
// files and subdirectories as listed), never through the link.
TEST(WalkByDescriptors, DirectorySwappedForALinkWhileInsideItIsNotFollowed) {
    const SwapTree tree;
    WalkOptions options;
    options.recursive = true;
    options.beforeOpeningSubdirectory = [&](const std::string& directory) {
        if (directory == tree.root + "/a/b") tree.SwapA();
    };
    EXPECT_THAT(
        WalkLines(Paths({tree.root}), options),
        ElementsAre("listed " + tree.root, "record " + tree.root + "/a/x.img (1 tables)",
                    "listed " + tree.root + "/a", "record " + tree.root + "/a/b/in.img (1 tables)",
                    "listed " + tree.root + "/a/b"));
}

// A chain of `depth` directories named "d" below `root`, made and removed by descriptor, so
// that its paths may be longer than any path the system takes.
class DeepChain {
public:
    DeepChain(const std::string& root, int depth) : root_(root), depth_(depth) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth; ++level) {
            EXPECT_EQ(::mkdirat(fd, "d", 0755), 0);
            if (level % 500 == 0 && level > 0) WriteAt(fd, "bank.img", Banked("D"));
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        if (depth % 500 == 0) WriteAt(fd, "bank.img", Banked("D"));
        WriteAt(fd, "bottom.img", Banked("B"));
        ::close(fd);
    }
    ~DeepChain() {
        int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth_; ++level) {
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        ::unlinkat(fd, "bottom.img", 0);
        ::unlinkat(fd, "bank.img", 0);
        for (int level = depth_; level > 0; --level) {
            const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = parent;
            ::unlinkat(fd, "d/bank.img", 0);
            EXPECT_EQ(::unlinkat(fd, "d", AT_REMOVEDIR), 0) << "level " << level;
        }
        ::close(fd);
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // The path of the directory `levels` below the root, as a walk of `root` names it.
    std::string Below(int levels) const {
        std::string path = root_;
        for (int level = 0; level < levels; ++level) path += "/d";
        return path;
    }

private:
    static void WriteAt(int fd, const char* name, const std::string& bytes) {
        const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(file);
    }

    std::string root_;
    int depth_;
};

// Holds the soft limit of open files at the usual default for the test's length.
class OpenFilesLimit {
public:
    explicit OpenFilesLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const struct rlimit lowered { std::min(limit, saved_.rlim_max), saved_.rlim_max };
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFilesLimit(const OpenFilesLimit&) = delete;
    OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

private:
    struct rlimit saved_ {};
};

TEST(WalkByDescriptors, TreeDeeperThanAnyPathIsWalkedToItsEnd) {
    constexpr int Depth = 3000;
    const TempDir temp;
    const std::string root = temp.MakeDir("deep");
    const DeepChain chain(root, Depth);
    ASSERT_GT(chain.Below(Depth).size(), static_cast<std::size_t>(PATH_MAX));

    std::vector<std::string> expected;
    for (int level = 0; level <= Depth; ++level) {
        if (level % 500 == 0 && level > 0) {
            expected.push_back("record " + chain.Below(level) + "/bank.img (1 tables)");
        }
        if (level == Depth) {
            expected.push_back("record " + chain.Below(level) + "/bottom.img (1 tables)");
        }
        expected.push_back("listed " + chain.Below(level));
    }
    const OpenFilesLimit limit(1024);
    WalkOptions options;
    options.recursive = true;
    EXPECT_THAT(WalkLines(Paths({root}), options), ElementsAreArray(expected));
}

// Moved away while the walk is below it, a directory's ".." leads elsewhere: the walk says
// so and lists nothing more of the tree, instead of going on in another one.
TEST(WalkByDescriptors, DirectoryMovedAwayUnderTheWalkIsReported) {
    constexpr int Depth = static_cast<int>(TreeWalk::OpenAbove) + 4;
    const TempDir temp;
    const std::string root = temp.MakeDir("deep");
    temp.MakeDir("away");
    temp.MakeDir("deep/later");
    temp.Write("deep/later/late.img", Banked("L"));
    const DeepChain chain(root, Depth);
    WalkOptions options;
    options.recursive = true;
    bool moved = false;
    options.beforeOpeningSubdirectory = [&](const std::string& directory) {
        if (directory != chain.Below(Depth)) return;
        ASSERT_EQ(::rename((root + "/d/d").c_str(), (temp / "away/d").c_str()), 0);
        moved = true;
    };
    WalkRecorder recorder;
    const std::vector<std::string> lines = WalkLines(Paths({root}), options, recorder);
    ASSERT_TRUE(moved);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "problem " + root + "/d: moved during the walk; the rest of the tree is not listed");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("late.img"), std::string::npos) << line;
    // Put back, so that the chain is removed where it was made.
    ASSERT_EQ(::rename((temp / "away/d").c_str(), (root + "/d/d").c_str()), 0);
}

}  // namespace
}  // namespace nametables::testing
