// Where nametables-list writes: standard output, a file replaced whole, a device or FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "ListerFixture.h"

namespace nametables::testing {
namespace {

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t PermissionBits(const std::string& path) { return StatOf(path).st_mode & 07777; }

TEST(ListerOutput, OutputThatCannotBeWrittenLeavesNothingBehind) {
    const ListerFixture fixture;
    const std::string& data = fixture.Data();
    struct Case {
        std::string name;
        std::string output;
        std::string reason;
    };
    const Case cases[] = {
        {"a path under a regular file", fixture.DataFile("beta.img") + "/out.txt",
         "Not a directory"},
        {"a directory in the way", data + "/sub", "Is a directory"},
        {"a directory that does not exist", data + "/nowhere/out.txt", "No such file or directory"},
    };
    const std::vector<std::string> before = DirectoryEntries(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunLister({"-o", c.output, data});
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "nametables-list: " + c.output + ": " + c.reason + "\n");
        EXPECT_EQ(DirectoryEntries(data), before);
        EXPECT_EQ(DirectoryEntries(data + "/sub"), std::vector<std::string>{"inner.img"});
    }
}

TEST(ListerOutput, ReplacesAnExistingFileKeepingItsPermissionBits) {
    const ListerFixture fixture;
    const TempDir out;
    const std::string target = out.Write("listing.txt", "an older listing");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const ino_t oldInode = StatOf(target).st_ino;

    const ProcessResult result = RunLister({"--output=" + target, fixture.Data()});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFileBytes(target), ListerFixture::DataListing());
    EXPECT_EQ(PermissionBits(target), 0640u);
    EXPECT_NE(StatOf(target).st_ino, oldInode) << "written in place, not replaced";
    EXPECT_EQ(DirectoryEntries(out.Path()), std::vector<std::string>{"listing.txt"});
}

TEST(ListerOutput, NewFileGetsTheUmasksPermissionBits) {
    const ListerFixture fixture;
    for (const mode_t umask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        SCOPED_TRACE(umask);
        const TempDir out;
        ProcessSetup setup;
        setup.umask = umask;
        const ProcessResult result = RunLister({"-o", out / "new.txt", fixture.Data()}, setup);
        EXPECT_TRUE(result.ExitedWith(0)) << result.err;
        EXPECT_EQ(ReadFileBytes(out / "new.txt"), ListerFixture::DataListing());
        EXPECT_EQ(PermissionBits(out / "new.txt"), 0666u & ~umask);
        EXPECT_EQ(DirectoryEntries(out.Path()), std::vector<std::string>{"new.txt"});
    }
}

// The listing is written into the directory it lists: the file being written is no input,
// and a listing from an earlier run is an ordinary file with a record of its own.
TEST(ListerOutput, ListingInsideTheListedDirectory) {
    const ListerFixture fixture;
    const std::string list = fixture.DataFile("LIST.TXT");

    ProcessResult result = RunLister({"-o", list, fixture.Data()});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(ReadFileBytes(list), ListerFixture::DataListing());

    result = RunLister({"-o", list, fixture.Data()});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    using F = ListerFixture;
    EXPECT_EQ(ReadFileBytes(list), F::AlphaRecord() + F::BetaRecord() + F::GammaRecord() +
                                       CrLf({"Content of  LIST.TXT", "", ""}) + F::NotesRecord() +
                                       F::ZeroRecord());
}

TEST(ListerOutput, LinkIsFollowedToTheFileItLeadsTo) {
    const ListerFixture fixture;
    const TempDir out;
    const std::string real = out.Write("real.txt", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real.txt", (out / "link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("created.txt", (out / "dangling.txt").c_str()), 0);

    ProcessResult result = RunLister({"-o", out / "link.txt", fixture.Data()});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_TRUE(S_ISLNK(StatOf(out / "link.txt").st_mode));
    EXPECT_EQ(ReadFileBytes(real), ListerFixture::DataListing());
    EXPECT_EQ(PermissionBits(real), 0600u);

    result = RunLister({"-o", out / "dangling.txt", fixture.DataFile("beta.img")});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_TRUE(S_ISLNK(StatOf(out / "dangling.txt").st_mode));
    EXPECT_EQ(ReadFileBytes(out / "created.txt"), ListerFixture::BetaRecord());

    EXPECT_EQ(DirectoryEntries(out.Path()),
              (std::vector<std::string>{"created.txt", "dangling.txt", "link.txt", "real.txt"}));
}

// When FILE is standard output itself, the listing goes to descriptor 1 as it is, so a
// log opened for appending keeps its earlier lines.
TEST(ListerOutput, StandardOutputByAnyNameKeepsAppending) {
    const ListerFixture fixture;
    const TempDir out;
    const std::string log = out.Write("log.txt", "earlier line\n");
    for (const std::string& name : {std::string("/dev/stdout"), log}) {
        SCOPED_TRACE(name);
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ProcessSetup setup;
        setup.stdoutFd = fd;
        const std::string before = ReadFileBytes(log);
        const ProcessResult result = RunLister({"-o", name, fixture.DataFile("beta.img")}, setup);
        ::close(fd);
        EXPECT_TRUE(result.ExitedWith(0)) << result.err;
        EXPECT_EQ(ReadFileBytes(log), before + ListerFixture::BetaRecord());
    }
    EXPECT_EQ(DirectoryEntries(out.Path()), std::vector<std::string>{"log.txt"});
}

TEST(ListerOutput, FullDeviceIsReported) {
    const ListerFixture fixture;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int stdoutFd;
        std::string err;
    };
    const Case cases[] = {
        {"standard output",
         {fixture.Data()},
         full,
         "nametables-list: standard output: No space left on device\n"},
        {"-o /dev/full",
         {"-o", "/dev/full", fixture.Data()},
         -1,
         "nametables-list: /dev/full: No space left on device\n"},
        {"--help to a full standard output",
         {"--help"},
         full,
         "nametables-list: standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessSetup setup;
        setup.stdoutFd = c.stdoutFd;
        const ProcessResult result = RunLister(c.args, setup);
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(result.err, c.err);
    }
    ::close(full);
}

// A FIFO is written directly: replacing it with a regular file would lose the reader.
TEST(ListerOutput, FifoIsWrittenDirectly) {
    const ListerFixture fixture;
    const TempDir out;
    const std::string fifo = out / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Read and write, so that neither side waits for the other to open.
    const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const ProcessResult result = RunLister({"-o", fifo, fixture.Data()});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    EXPECT_EQ(got, ListerFixture::DataListing());
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    EXPECT_EQ(DirectoryEntries(out.Path()), std::vector<std::string>{"pipe"});
}

// Enough records to fill the output buffer several times over: no record is lost or cut
// where one block ends and the next begins.
TEST(ListerOutput, LongListingCrossesBlockBoundariesIntact) {
    const TempDir temp;
    const std::string data = temp.MakeDir("data");
    const std::string bytes = ByteBuilder().Filler(300).FullTable("BETA").Filler(200).String();
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.img", i);
        temp.Write(std::string("data/") + name, bytes);
        expected += ListerFixture::BetaRecord(std::string("Content of  ") + name);
    }
    ASSERT_GT(expected.size(), 3u * 65536u);

    ProcessResult result = RunLister({data});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_TRUE(result.out == expected) << "standard output differs";

    result = RunLister({"-o", temp / "out.txt", data});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_TRUE(ReadFileBytes(temp / "out.txt") == expected) << "the output file differs";
}

constexpr uid_t NobodyUid = 65534;

// -o FILE in a shared directory may be a link someone else planted there, aimed at a file
// of their choosing or at a device. It is followed only when it belongs to the user or to
// the directory's owner; otherwise nothing is written.
TEST(ListerOutput, LinkOwnedByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving links to another user needs root";
    const ListerFixture fixture;
    const TempDir out;
    const std::string precious = out.Write("precious", "precious");
    const std::string shared = out.MakeDir("shared");
    struct Case {
        std::string name;
        std::string leadsTo;
    };
    const Case cases[] = {
        {"to a file", precious},
        {"to a file to be created", out / "created.txt"},
        {"to a device", "/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = shared + "/list.txt";
        std::filesystem::remove(link);
        ASSERT_EQ(::symlink(c.leadsTo.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), NobodyUid, NobodyUid), 0);

        const ProcessResult result = RunLister({"-o", link, fixture.DataFile("beta.img")});
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "nametables-list: " + link + ": is a link owned by another user\n");
        EXPECT_EQ(ReadFileBytes(precious), "precious");
        EXPECT_EQ(DirectoryEntries(out.Path()), (std::vector<std::string>{"precious", "shared"}));
        EXPECT_EQ(DirectoryEntries(shared), std::vector<std::string>{"list.txt"});
    }
}

// A rename needs only the directory's permission, but a FILE the user may not write is not
// theirs to replace: "Permission denied", as writing it in place would say. The lister runs
// as nobody from a copy in a directory nobody can reach.
TEST(ListerOutput, FileTheUserMayNotWriteIsNotReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    const ListerFixture fixture;
    ASSERT_EQ(::chmod(fixture.Temp().Path().c_str(), 0755), 0);  // nobody reads the data
    const TempDir place;
    ASSERT_EQ(::chmod(place.Path().c_str(), 0755), 0);
    const std::string lister = place / "nametables-list";
    std::filesystem::copy_file(ListerExe, lister);
    ASSERT_EQ(::chmod(lister.c_str(), 0755), 0);

    struct Case {
        std::string name;
        uid_t owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's file in a world-writable directory", 0, 0444},
        {"the user's own file made read-only", NobodyUid, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = place / "shared";
        std::filesystem::remove_all(shared);
        place.MakeDir("shared");
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        const std::string target = place.Write("shared/listing.txt", "an older listing");
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);

        const ProcessResult result =
            RunProcess("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", lister,
                                   "-o", target, fixture.DataFile("beta.img")});
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status << " " << result.err;
        EXPECT_EQ(result.err, "nametables-list: " + target + ": Permission denied\n");
        EXPECT_EQ(ReadFileBytes(target), "an older listing");
        EXPECT_EQ(StatOf(target).st_uid, c.owner);
        EXPECT_EQ(DirectoryEntries(shared), std::vector<std::string>{"listing.txt"});
    }
}

}  // namespace
}  // namespace nametables::testing
