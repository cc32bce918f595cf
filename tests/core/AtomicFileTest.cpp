/*
 * Tests the atomic replacement of files, both through WriteFileAtomically and TIniFile writes and
 * through AtomicFile's streamed writes with an explicit Commit. New contents go to a hidden
 * temporary file beside the target, which is renamed over it only at commit. Every failure must
 * raise an Error naming the path and leave the directory and any old file unchanged.
 * InstalledWriteFaults makes a chosen WriteStep fail with a chosen errno for as long as it lives.
 * The tests that need root change owners of files and links, or run a write as the user nobody, to
 * check which links are followed and which files may be replaced.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "FailingWrites.h"
#include "FileChecks.h"
#include "TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace nametables {
namespace {

using testing::DirectoryEntries;
using testing::ExitStatusAsNobody;
using testing::NobodyGid;
using testing::NobodyUid;
using testing::PermissionBits;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UmaskScope;

// Each obstacle must stop both ways of writing with the system's reason. A FIFO is refused as "not
// a regular file" instead of being opened. The directory listing must stay the same, so no
// temporary file may be left behind.
TEST(AtomicWrite, UnusablePlaceGivesErrorNamingTheFile) {
    const struct {
        const char* name;
        std::function<std::string(const TempDir&)> prepare;  // returns CONFIG.INI's path
        std::string reason;
    } cases[] = {
        {"DirectoryInTheWay", [](const TempDir& d) { return d.MakeDir("CONFIG.INI"); },
         ErrorText(EISDIR)},
        {"ParentIsRegularFile",
         [](const TempDir& d) { return d.Write("plain", "x") + "/CONFIG.INI"; },
         ErrorText(ENOTDIR)},
        {"ParentMissing", [](const TempDir& d) { return d / "absent/CONFIG.INI"; },
         ErrorText(ENOENT)},
        {"FifoInTheWay",
         [](const TempDir& d) {
             const std::string path = d / "CONFIG.INI";
             if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
             return path;
         },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.prepare(dir);
        // Taken after prepare, so the obstacle itself is part of the expected listing.
        const std::vector<std::string> entriesBefore = DirectoryEntries(dir.Path());
        // The INI file meets the obstacle when reading, the writer on its own when writing.
        const std::function<void()> writes[] = {
            [&] { TIniFile(path).WriteString("Path", "Drive", "/"); },
            [&] { WriteFileAtomically(path, "[Path]\r\nDrive=/\r\n"); },
        };
        for (const auto& write : writes) {
            testing::ExpectError(write, path, c.reason);
            EXPECT_EQ(DirectoryEntries(dir.Path()), entriesBefore);
        }
    }
}

// Each step of the replacement fails in turn with its own errno. The error text must be that
// errno's text, and the old file's bytes, its mode 0640 and its being the only entry must all
// survive.
TEST(AtomicWrite, FailedStepLeavesOldFileAsItWas) {
    const struct {
        const char* name;
        WriteStep step;
        int errnum;
    } cases[] = {
        {"Create", WriteStep::Create, EACCES},
        {"Write", WriteStep::Write, ENOSPC},
        {"Fsync", WriteStep::Fsync, EIO},
        {"Rename", WriteStep::Rename, EXDEV},
    };
    const std::string before = "; mine\r\n[Path]\r\nDrive=/old\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("CONFIG.INI", before);
        // A mode other than the one a new file would get, so that a replaced file shows a lost
        // mode.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

        // The fault stays installed for the whole loop body, so the write into the empty directory
        // below fails at the same step.
        const testing::InstalledWriteFaults faults({.failAt = c.step, .errnum = c.errnum});
        TIniFile ini(path);
        testing::ExpectError([&] { ini.WriteString("Path", "Drive", "/new"); }, path,
                             ErrorText(c.errnum));
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(PermissionBits(path), 0640u);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});

        // Where no file was yet, none is left behind.
        TempDir empty;
        // Only an Error is required here, with no set text.
        testing::ExpectError([&] { WriteFileAtomically(empty / "CONFIG.INI", "x"); });
        EXPECT_TRUE(DirectoryEntries(empty.Path()).empty());
    }
}

TEST(AtomicWrite, ReplacedFileKeepsPermissionBits) {
    UmaskScope umask(022);  // so that a new file would get 0644 and show a lost mode
    for (const mode_t mode : {0600u, 0640u, 0604u, 0755u, 0444u, 0666u}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        // Old contents longer than the new ones, so an in-place write that left a tail would show
        // in the read.
        const std::string path = dir.Write("CONFIG.INI", "old contents, longer than the new");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomically(path, "new");
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(PermissionBits(path), mode);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
    }
}

// The replacement is a new file, so the old owner and group must be copied onto it, which only
// root may do for another owner.
TEST(AtomicWrite, ReplacedFileKeepsItsOwnerWhenWriterMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged writer can give a file away";
    TempDir dir;
    const std::string path = dir.Write("CONFIG.INI", "old");
    // Gives the file an owner and group other than root, so keeping them shows they were copied.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomically(path, "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicWrite, WriteThroughLinkReplacesTargetAndKeepsLink) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link path -> its contents
        std::string target;                                      // relative to the temp dir
        bool targetExists;
    } cases[] = {
        {"RelativeLink", {{"app/CONFIG.INI", "../conf/settings.ini"}}, "conf/settings.ini", true},
        {"AbsoluteLink", {{"app/CONFIG.INI", "@/conf/settings.ini"}}, "conf/settings.ini", true},
        {"ChainOfLinks",
         {{"app/CONFIG.INI", "middle.ini"}, {"app/middle.ini", "../conf/settings.ini"}},
         "conf/settings.ini",
         true},
        {"DanglingLinkCreatesTarget",
         {{"app/CONFIG.INI", "../conf/settings.ini"}},
         "conf/settings.ini",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.MakeDir("app");
        dir.MakeDir("conf");
        // The link chain must end here, and this is where the replacement lands.
        const std::string target = dir / c.target;
        if (c.targetExists) {
            dir.Write(c.target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        }
        for (const auto& [link, to] : c.links) {
            // "@" stands for the temporary directory, unknown when the table is written.
            const std::string contents = to.starts_with('@') ? dir.Path() + to.substr(1) : to;
            std::filesystem::create_symlink(contents, dir / link);
        }

        // Written through the first link of the chain; the links themselves must not be replaced.
        WriteFileAtomically(dir / "app/CONFIG.INI", "new");

        EXPECT_EQ(ReadFileBytes(target), "new");
        if (c.targetExists) {
            EXPECT_EQ(PermissionBits(target), 0604u);
        }
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
        }
        // The target's directory holds only the target, with no temporary file left, and app holds
        // only its links.
        EXPECT_EQ(DirectoryEntries(dir / "conf"), std::vector<std::string>{"settings.ini"});
        EXPECT_EQ(DirectoryEntries(dir / "app").size(), c.links.size());
    }
}

// A link pointing to itself cannot be resolved and must fail with ELOOP, naming the path as given.
TEST(AtomicWrite, LinkLoopGivesErrorNamingTheFile) {
    TempDir dir;
    std::filesystem::create_symlink("CONFIG.INI", dir / "CONFIG.INI");
    testing::ExpectError([&] { WriteFileAtomically(dir / "CONFIG.INI", "new"); },
                         dir / "CONFIG.INI", ErrorText(ELOOP));
}

// Streamed writes, including an empty one and a 100000-byte one, reach the target only at Commit.
TEST(AtomicFile, StreamedWritesReplaceTheFileOnlyAtCommit) {
    UmaskScope umask(022);
    TempDir dir;
    const std::string path = dir.Write("CONFIG.INI", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string big(100000, 'x');
    {
        AtomicFile file(path);
        EXPECT_EQ(file.Path(), path);
        file.Write("first ");
        file.Write("");
        file.Write(big);
        EXPECT_EQ(ReadFileBytes(path), "old");
        // The new contents wait in a hidden file beside the old one.
        const std::vector<std::string> entries = DirectoryEntries(dir.Path());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries[0].starts_with(".CONFIG.INI.")) << entries[0];
        // Six characters follow the hidden stem.
        EXPECT_EQ(entries[0].size(), std::string(".CONFIG.INI.").size() + 6) << entries[0];
        // The temporary file is 0600 while it is written and gets the target's mode 0640 only when
        // it replaces it.
        EXPECT_EQ(PermissionBits(dir / entries[0]), 0600u) << "readable before its time";
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(path), "first " + big);
    EXPECT_EQ(PermissionBits(path), 0640u);
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
}

// An AtomicFile destroyed without Commit removes its temporary file, leaving an existing file as
// it was or leaving no file.
TEST(AtomicFile, UncommittedFileLeavesNothingBehind) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over a file" : "new file");
        TempDir dir;
        const std::string path = dir / "listing.txt";
        if (existing) dir.Write("listing.txt", "old");
        {
            AtomicFileOptions options;
            // The stem replaces the target's name in the hidden temporary name, which still begins
            // with a dot.
            options.temporaryStem = "stem-";
            AtomicFile file(path, options);
            file.Write("new");
            const std::vector<std::string> entries = DirectoryEntries(dir.Path());
            ASSERT_EQ(entries.size(), existing ? 2u : 1u);
            EXPECT_TRUE(entries[0].starts_with(".stem-")) << entries[0];
        }
        if (existing) {
            EXPECT_EQ(ReadFileBytes(path), "old");
            EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"listing.txt"});
        } else {
            EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
        }
    }
}

// Notes what it is told, and whether its signal was held each time.
class RecordingHook : public TemporaryFileHook {
public:
    // The signals the writer must block while it calls Arm and Disarm, so that a handler never
    // sees the file's state change halfway.
    sigset_t Signals() const override {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGUSR2);
        return signals;
    }
    // Records whether the file already exists when it is announced. One call without SIGUSR2
    // blocked clears alwaysHeld for good.
    void Arm(const std::string& path) noexcept override {
        armedPath = path;
        events.push_back(std::string("arm, file ") + (Exists(path) ? "there" : "gone"));
        alwaysHeld = alwaysHeld && Held();
    }
    void Disarm() noexcept override {
        events.push_back(std::string("disarm, file ") + (Exists(armedPath) ? "there" : "gone"));
        alwaysHeld = alwaysHeld && Held();
    }

    // Passing a null set only reads the current mask and changes nothing.
    static bool Held() {
        sigset_t current;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
        return sigismember(&current, SIGUSR2) == 1;
    }
    // lstat, so a link counts as present whatever it points to.
    static bool Exists(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }

    std::string armedPath;
    std::vector<std::string> events;
    bool alwaysHeld = true;
};

// A signal handler learns of the temporary file while it exists, and never between its
// creation and the news, or between its removal and the news.
TEST(AtomicFile, HookKnowsTheTemporaryFileWhileItExists) {
    // A commit, an abandoned file, and a commit whose rename fails must all give the same pair of
    // events.
    const struct {
        const char* name;
        bool commit;
        std::optional<WriteStep> failAt;
    } cases[] = {
        {"Committed", true, std::nullopt},
        {"Abandoned", false, std::nullopt},
        {"RenameFails", true, WriteStep::Rename},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingHook hook;
        AtomicFileOptions options;
        options.hook = &hook;
        // With no failAt set, the writes run as normal.
        const testing::InstalledWriteFaults faults({.failAt = c.failAt, .errnum = EIO});
        {
            AtomicFile file(dir / "out.txt", options);
            file.Write("x");
            if (c.commit) {
                if (!c.failAt) {
                    file.Commit();
                } else {
                    testing::ExpectError([&] { file.Commit(); });
                }
            }
        }
        // The file must exist when it is armed and be gone when it is disarmed, with exactly one
        // of each call.
        EXPECT_EQ(hook.events, (std::vector<std::string>{"arm, file there", "disarm, file gone"}));
        EXPECT_TRUE(hook.armedPath.starts_with(dir / ".out.txt.")) << hook.armedPath;
        EXPECT_TRUE(hook.alwaysHeld);
        // Checked outside the writer: blocking SIGUSR2 must not outlast the write.
        EXPECT_FALSE(RecordingHook::Held());  // the mask is back as it was
    }
}

// In a shared directory anyone may plant a link where the program writes. A link is
// followed only when it belongs to the user running the program or to the directory's
// owner; otherwise nothing is written, wherever the link leads.
TEST(AtomicWrite, LinkOwnedByAnotherUserIsRefused) {
    // Changing the owner of a link needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "giving links to another user needs root";
    const uid_t root = 0;
    const struct {
        const char* name;
        uid_t directoryOwner;
        // Each link points to the next link's name, and the last one points to the target outside
        // the shared directory.
        std::vector<std::pair<std::string, uid_t>> links;  // in "shared", the first named
        bool targetExists;
        bool followed;
    } cases[] = {
        {"LinkOfAnotherUser", root, {{"CONFIG.INI", NobodyUid}}, true, false},
        {"DanglingLinkOfAnotherUser", root, {{"CONFIG.INI", NobodyUid}}, false, false},
        {"AnotherUsersLinkFurtherOn",
         root,
         {{"CONFIG.INI", root}, {"middle", NobodyUid}},
         true,
         false},
        {"LinkOfTheDirectorysOwner", NobodyUid, {{"CONFIG.INI", NobodyUid}}, true, true},
        {"LinkOfTheUser", NobodyUid, {{"CONFIG.INI", root}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each way of writing gets a fresh place: TIniFile and the replacement itself.
        const std::function<void(const std::string&)> writes[] = {
            [](const std::string& path) { TIniFile(path).WriteString("Path", "Drive", "/new"); },
            [](const std::string& path) { WriteFileAtomically(path, "[Path]\r\nDrive=/new\r\n"); },
        };
        for (const auto& write : writes) {
            TempDir dir;
            const std::string shared = dir.MakeDir("shared");
            // The directory's owner decides whose links may be followed, along with the user
            // running the test.
            ASSERT_EQ(::chown(shared.c_str(), c.directoryOwner, c.directoryOwner), 0);
            dir.MakeDir("victim");
            const std::string target = dir / "victim/precious";
            if (c.targetExists) dir.Write("victim/precious", "precious");
            for (std::size_t i = 0; i < c.links.size(); ++i) {
                const std::string link = shared + "/" + c.links[i].first;
                const std::string to = i + 1 < c.links.size() ? c.links[i + 1].first : target;
                ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
                // lchown changes the link's own owner, not its target's.
                ASSERT_EQ(::lchown(link.c_str(), c.links[i].second, c.links[i].second), 0);
            }
            const std::vector<std::string> sharedBefore = DirectoryEntries(shared);
            const std::string path = shared + "/CONFIG.INI";

            if (c.followed) {
                write(path);
                EXPECT_TRUE(ReadFileBytes(target).ends_with("[Path]\r\nDrive=/new\r\n"))
                    << ReadFileBytes(target);
            } else {
                // A refused write must fail before touching the target, whether or not the target
                // exists.
                testing::ExpectError([&] { write(path); }, path, "is a link owned by another user");
                if (c.targetExists) {
                    EXPECT_EQ(ReadFileBytes(target), "precious");
                } else {
                    EXPECT_FALSE(std::filesystem::exists(target));
                }
            }
            // Whether the write was followed or refused, the link stays a link and no temporary
            // file stays in shared.
            EXPECT_TRUE(std::filesystem::is_symlink(path));
            EXPECT_EQ(DirectoryEntries(shared), sharedBefore);
            // The victim directory holds the target if it existed or if a followed link created
            // it; otherwise it stays empty.
            EXPECT_EQ(DirectoryEntries(dir / "victim").size(),
                      c.targetExists || c.followed ? 1u : 0u);
        }
    }
}

// A rename needs only the directory's permission, but a file the user may not write is not
// theirs to replace: "Permission denied", as writing it in place would say. (Root writes
// it all the same: ReplacedFileKeepsPermissionBits.)
TEST(AtomicWrite, FileTheUserMayNotWriteIsNotReplaced) {
    // Making files belong to nobody and running as nobody both need root.
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    const uid_t root = 0;
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        uid_t directoryOwner;
        mode_t directoryMode;
    } cases[] = {
        {"OwnFileMadeReadOnly", NobodyUid, 0444, NobodyUid, 0755},
        {"AnotherUsersFileInAWorldWritableDirectory", root, 0644, root, 0777},
    };
    const std::string before = "; mine\r\n[Path]\r\nDrive=/old\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Lets the user nobody pass through the temporary directory to reach place.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        const std::string place = dir.MakeDir("place");
        ASSERT_EQ(::chown(place.c_str(), c.directoryOwner, c.directoryOwner), 0);
        ASSERT_EQ(::chmod(place.c_str(), c.directoryMode), 0);
        const std::string path = dir.Write("place/CONFIG.INI", before);
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);

        // Runs the write as nobody and reports through the exit status: 0 for the expected error,
        // 1 if the file was replaced, 2 for any other error.
        const int status = ExitStatusAsNobody([&] {
            const std::optional<Error> error =
                testing::RaisedError([&] { TIniFile(path).WriteString("Path", "Drive", "/new"); });
            if (!error) return 1;
            // The whole text must be the path, a colon and the EACCES text, as a write in place
            // would give.
            return error->what() == path + ": " + ErrorText(EACCES) ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << "1: replaced, 2: another error";
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(DirectoryEntries(place), std::vector<std::string>{"CONFIG.INI"});
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // A refused replacement must keep the owner and mode as well as the contents.
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}

}  // namespace
}  // namespace nametables
