#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "FileChecks.h"
#include "TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace nametables {
namespace {

using testing::DirectoryEntries;
using testing::PermissionBits;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UmaskScope;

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

TEST(AtomicWrite, FailedStepLeavesOldFileAsItWas) {
    const struct {
        const char* name;
        AtomicWriteStep step;
        int errnum;
    } cases[] = {
        {"Create", AtomicWriteStep::Create, EACCES},
        {"Write", AtomicWriteStep::Write, ENOSPC},
        {"Fsync", AtomicWriteStep::Fsync, EIO},
        {"Rename", AtomicWriteStep::Rename, EXDEV},
    };
    const std::string before = "; mine\r\n[Path]\r\nDrive=/old\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("CONFIG.INI", before);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

        TIniFile ini(path, AtomicWriteFaults{c.step, c.errnum});
        testing::ExpectError([&] { ini.WriteString("Path", "Drive", "/new"); }, path,
                             ErrorText(c.errnum));
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(PermissionBits(path), 0640u);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});

        // Where no file was yet, none is left behind.
        TempDir empty;
        testing::ExpectError([&] {
            WriteFileAtomically(empty / "CONFIG.INI", "x", {c.step, c.errnum});
        });
        EXPECT_TRUE(DirectoryEntries(empty.Path()).empty());
    }
}

TEST(AtomicWrite, ReplacedFileKeepsPermissionBits) {
    UmaskScope umask(022);  // so that a new file would get 0644 and show a lost mode
    for (const mode_t mode : {0600u, 0640u, 0604u, 0755u, 0444u, 0666u}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string path = dir.Write("CONFIG.INI", "old contents, longer than the new");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomically(path, "new");
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(PermissionBits(path), mode);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
    }
}

TEST(AtomicWrite, ReplacedFileKeepsItsOwnerWhenWriterMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged writer can give a file away";
    TempDir dir;
    const std::string path = dir.Write("CONFIG.INI", "old");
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

        WriteFileAtomically(dir / "app/CONFIG.INI", "new");

        EXPECT_EQ(ReadFileBytes(target), "new");
        if (c.targetExists) {
            EXPECT_EQ(PermissionBits(target), 0604u);
        }
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
        }
        EXPECT_EQ(DirectoryEntries(dir / "conf"), std::vector<std::string>{"settings.ini"});
        EXPECT_EQ(DirectoryEntries(dir / "app").size(), c.links.size());
    }
}

TEST(AtomicWrite, LinkLoopGivesErrorNamingTheFile) {
    TempDir dir;
    std::filesystem::create_symlink("CONFIG.INI", dir / "CONFIG.INI");
    testing::ExpectError([&] { WriteFileAtomically(dir / "CONFIG.INI", "new"); },
                         dir / "CONFIG.INI", ErrorText(ELOOP));
}

}  // namespace
}  // namespace nametables
