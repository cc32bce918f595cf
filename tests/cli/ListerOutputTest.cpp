// Where nametables-list writes: standard output, a file replaced whole, a device or FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "ListerFixture.h"
#include "PseudoTerminal.h"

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
        EXPECT_EQ(result.err, "nametables-list: '" + c.output + "': " + c.reason + "\n");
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
         "nametables-list: '/dev/full': No space left on device\n"},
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

// -o onto one of the files being listed would replace the data with its own listing: it is
// refused before anything is read or written, however the output names the file.
TEST(ListerOutput, OutputOntoAnInputIsRefused) {
    const ListerFixture fixture;
    const std::string beta = fixture.DataFile("beta.img");
    const std::string bytes = ReadFileBytes(beta);
    const TempDir other;
    ASSERT_EQ(::symlink(beta.c_str(), (other / "link.img").c_str()), 0);
    ASSERT_EQ(::link(beta.c_str(), (other / "hard.img").c_str()), 0);
    other.Write("F", fixture.DataFile("gamma.dat") + '\0' + beta + '\0');
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string operand;  // the one the message names
    };
    const Case cases[] = {
        {"the same path", {"-o", beta, beta}, beta},
        {"through a link", {"-o", other / "link.img", fixture.DataFile("gamma.dat"), beta}, beta},
        {"a hard link of it", {"--output=" + beta, other / "hard.img"}, other / "hard.img"},
        {"named in --files0-from", {"--files0-from", other / "F", "-o", other / "link.img"}, beta},
        {"with -r", {"-r", "-o", beta, fixture.Data(), beta}, beta},
    };
    const std::vector<std::string> before = DirectoryEntries(fixture.Data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunLister(c.args);
        EXPECT_TRUE(result.ExitedWith(1)) << "status " << result.status;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "nametables-list: '" + c.operand + "': input file is output file\n");
        EXPECT_EQ(ReadFileBytes(beta), bytes);
        EXPECT_EQ(DirectoryEntries(fixture.Data()), before);
    }
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether `text` holds a byte a terminal acts on, other than the CR and LF of line ends.
bool HoldsTerminalControls(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte == '\n' || (byte == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) continue;
        if ((byte >= 0x01 && byte < 0x20) || byte == 0x7F) return true;
        if (byte == 0xC2 && k + 1 < text.size() && (text[k + 1] & 0xE0) == 0x80) return true;
    }
    return false;
}

// A data file's names and a file's name may hold escape sequences; on a terminal each control
// byte is shown as "?" (a UTF-8 C1 control of a path too), in every format. A pipe, a file
// and --show-control-chars get the bytes as they are.
TEST(ListerOutput, TerminalGetsControlBytesAsQuestionMarks) {
    const TempDir temp;
    const std::string dir = temp.MakeDir("tty");
    ByteBuilder table;
    table.Filler(50).Delimiter();
    for (int j = 1; j <= 32; ++j) {
        const std::string number = ByteBuilder::Name("", j).substr(6);
        table.Text((j % 2 == 1 ? "\x1b[2J\aZ"
                               : "a\x7f\x1f"
                                 "b\x1bZ") +
                   number);
    }
    const std::string file =
        temp.Write("tty/e\x1b]0;x\a\xC2\x9B\x7F.img", table.Marker().Filler(9).String());
    const std::string gone = dir + "/gone\x1b[5m.img";
    // What the pipe gets that the terminal must show as "?": raw bytes, and their escapes
    // in JSON.
    const std::pair<std::string_view, std::string_view> shown[] = {
        {"\x1b", "?"},    {"\a", "?"},      {"\x7f", "?"},    {"\x1f", "?"},    {"\xC2\x9B", "?"},
        {"\\u001b", "?"}, {"\\u0007", "?"}, {"\\u007f", "?"}, {"\\u001f", "?"}, {"\\u009b", "?"},
    };
    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool shownAsTheyAre = false;
        int exitCode = 0;
    };
    const Case cases[] = {
        {"text", {file}},
        {"text with the path, -r", {"-r", dir}},
        {"csv", {"--format=csv", file}},
        {"jsonl, with a file that cannot be scanned", {"--format=jsonl", file, gone}, false, 1},
        {"--show-control-chars", {"--show-control-chars", "--format=csv", file}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult piped = RunLister(c.args);
        EXPECT_TRUE(piped.ExitedWith(c.exitCode)) << piped.err;
        std::string expected = piped.out;
        if (c.shownAsTheyAre) {
            ASSERT_NE(expected.find('\x1b'), std::string::npos) << "no escape sequence to show";
        } else {
            for (const auto& [from, to] : shown) expected = ReplaceAll(expected, from, to);
            ASSERT_NE(expected, piped.out) << "no control byte to show";
            ASSERT_FALSE(HoldsTerminalControls(expected)) << expected;
        }

        for (const bool throughOutputOption : {false, true}) {
            SCOPED_TRACE(throughOutputOption ? "-o TERMINAL" : "standard output");
            const PseudoTerminal terminal;
            ProcessSetup setup;
            std::vector<std::string> args = c.args;
            if (throughOutputOption) {
                args.insert(args.begin(), {"-o", terminal.Name()});
            } else {
                setup.stdoutFd = terminal.Slave();
            }
            const ProcessResult result = RunLister(args, setup);
            EXPECT_TRUE(result.ExitedWith(c.exitCode)) << result.err;
            EXPECT_EQ(result.err, piped.err) << "messages do not depend on the output";
            EXPECT_TRUE(terminal.Read(expected.size()) == expected)
                << "the terminal got other bytes";
        }
    }

    // The messages quote the names with their control bytes as "?".
    const ProcessResult result = RunLister({gone});
    EXPECT_EQ(result.err,
              "nametables-list: '" + dir + "/gone?[5m.img': No such file or directory\n");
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
        EXPECT_EQ(result.err, "nametables-list: '" + link + "': is a link owned by another user\n");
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
        EXPECT_EQ(result.err, "nametables-list: '" + target + "': Permission denied\n");
        EXPECT_EQ(ReadFileBytes(target), "an older listing");
        EXPECT_EQ(StatOf(target).st_uid, c.owner);
        EXPECT_EQ(DirectoryEntries(shared), std::vector<std::string>{"listing.txt"});
    }
}

}  // namespace
}  // namespace nametables::testing
