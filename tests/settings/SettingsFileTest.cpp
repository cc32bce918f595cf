/*
 * Tests for SettingsFile: a first save creates the missing per-user directories and the file, and
 * a directory that already exists keeps its mode. A directory that cannot be made, or a failed
 * write, raises an error naming the settings file and leaves the bytes on disk as they were. Path
 * keys holding a NUL are refused when read, while Mask is returned as it is. WriteStrings skips
 * only the keys whose values hold a line break, but a failure of the file itself stops the whole
 * write.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExpectError.h"
#include "FailingWrites.h"
#include "FileChecks.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "settings/SettingsFile.h"

namespace nametables {
namespace {

using testing::PermissionBits;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UmaskScope;

TEST(SettingsFile, FirstSaveCreatesPerUserDirectoriesAndFile) {
    // The umask is fixed so that the modes checked below are predictable: a file made with 0666
    // under umask 022 ends up 0644. The directories come out 0700, which is stricter than the
    // umask alone would give.
    UmaskScope umask(022);
    TempDir dir;
    SettingsPlaceInputs inputs;
    inputs.executablePath = dir / "app/nametables";
    inputs.xdgConfigHome = dir / "config";  // not there yet, nor its "nametables"
    // The seam reports the executable's directory as unwritable, so SettingsPath places the file
    // under xdgConfigHome.
    inputs.directoryWritable = [](const std::string&) { return false; };
    SettingsFile settings(SettingsPath(inputs));
    ASSERT_EQ(settings.Path(), dir / "config/nametables/CONFIG.INI");

    // Before any save the file does not exist, so the default comes back.
    EXPECT_EQ(settings.ReadString("Mask", "*.*"), "*.*");
    settings.WriteString("Drive", "/");
    settings.WriteString("Directory", "/data/tables");
    // An empty value is still written as a "FileName=" line and reads back as "", not as the
    // fallback.
    settings.WriteString("FileName", "");

    // The file holds one [Path] section with CR LF line ends, and its keys appear in the order
    // they were written.
    EXPECT_EQ(ReadFileBytes(settings.Path()),
              "[Path]\r\nDrive=/\r\nDirectory=/data/tables\r\nFileName=\r\n");
    EXPECT_EQ(PermissionBits(dir / "config"), 0700u);
    EXPECT_EQ(PermissionBits(dir / "config/nametables"), 0700u);
    EXPECT_EQ(PermissionBits(settings.Path()), 0644u);
    EXPECT_EQ(settings.ReadString("Directory", "FALLBACK"), "/data/tables");
    EXPECT_EQ(settings.ReadString("FileName", "FALLBACK"), "");
    EXPECT_EQ(settings.ReadString("Mask", "*.*"), "*.*");
}

TEST(SettingsFile, ExistingDirectoryKeepsItsMode) {
    TempDir dir;
    const std::string config = dir.MakeDir("config");
    // The mode is set explicitly so that the umask does not decide it; the save must leave 0755
    // alone.
    ASSERT_EQ(::chmod(config.c_str(), 0755), 0);
    SettingsFile settings(config + "/CONFIG.INI");
    settings.WriteString("Drive", "/");
    EXPECT_EQ(PermissionBits(config), 0755u);
    EXPECT_EQ(settings.ReadString("Drive", "C"), "/");
}

TEST(SettingsFile, DirectoryThatCannotBeMadeGivesErrorNamingTheFile) {
    TempDir dir;
    // "plain" is a regular file, so the directory under it cannot be made and the error is
    // ENOTDIR. The reported path is the settings file, not the directory.
    const std::string path = dir.Write("plain", "x") + "/nametables/CONFIG.INI";
    SettingsFile settings(path);
    // The error's fields are checked only when ExpectError hands one back.
    if (const auto error = testing::ExpectError([&] { settings.WriteString("Drive", "/"); })) {
        EXPECT_EQ(error->Path(), path);
        EXPECT_NE(error->Reason().find(ErrorText(ENOTDIR)), std::string::npos) << error->Reason();
    }
    EXPECT_EQ(ReadFileBytes(dir / "plain"), "x");
}

TEST(SettingsFile, FailedWriteRaisesErrorAndKeepsFile) {
    TempDir dir;
    const std::string before = "[Path]\r\nDrive=/\r\n";
    const std::string path = dir.Write("CONFIG.INI", before);
    // Every write step fails with ENOSPC while this object is alive.
    const testing::InstalledWriteFaults faults({.failAt = WriteStep::Write, .errnum = ENOSPC});
    SettingsFile settings(path);
    testing::ExpectError([&] { settings.WriteString("Drive", "/mnt"); });
    EXPECT_EQ(ReadFileBytes(path), before);
    // After the failed write, reading gives the old value, so the value that was not saved is not
    // kept in memory.
    EXPECT_EQ(settings.ReadString("Drive", "C"), "/");
}

TEST(SettingsFile, PathHoldingNulIsRefusedWhenRead) {
    using namespace std::string_literals;
    TempDir dir;
    const std::string path =
        dir.Write("CONFIG.INI",
                  "[Path]\r\nDrive=/\0mnt\r\nDirectory=t1\0/etc\r\nFileName=\0\r\n"
                  "Mask=*\0.img\r\n"s);
    const SettingsFile settings(path);
    for (const char* key : {"Drive", "Directory", "FileName"}) {
        SCOPED_TRACE(key);
        // Each path key is refused on its own, and each error names both the file and the key.
        testing::ExpectError([&] { settings.ReadString(key, ""); }, path,
                             std::string(key) + ": a path cannot hold a NUL byte");
    }
    // The mask is a pattern, not a path: its bytes are matched as they are.
    EXPECT_EQ(settings.ReadString("Mask", ""), "*\0.img"s);
}

TEST(SettingsFile, EachKeyIsWrittenOnItsOwnAndLineBreaksSkipOnlyTheirKey) {
    struct Case {
        std::string name;
        std::string drive, directory, fileName;
        std::string error;  // the reason, empty when every key is written
    };
    const Case cases[] = {
        {"every value written", "/", "/d", "/d/a.img", ""},
        {"file name with LF", "/", "/d", "/d/a\nb.img",
         "FileName not saved: a value cannot hold a line break"},
        {"drive with CR", "/m\r", "/m\r/d", "/m\r/d/a.img",
         "Drive, Directory, FileName not saved: a value cannot hold a line break"},
        {"directory with CR LF, file name fine", "/", "/x\r\ny", "",
         "Directory not saved: a value cannot hold a line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write(
            "CONFIG.INI", "[Path]\r\nDrive=/old\r\nDirectory=/old/d\r\nFileName=/old/d/f\r\n");
        SettingsFile settings(path);
        const auto write = [&] {
            settings.WriteStrings(
                {{"Drive", c.drive}, {"Directory", c.directory}, {"FileName", c.fileName}});
        };
        if (c.error.empty())
            write();
        else
            testing::ExpectError(write, path, c.error);
        // A key whose value cannot be held keeps its old value, while the other keys are still
        // written. The error lists every failing key in order, as the "drive with CR" case shows
        // with all three keys named.
        const bool breaks[] = {!TIniFile::CanHoldValue(c.drive),
                               !TIniFile::CanHoldValue(c.directory),
                               !TIniFile::CanHoldValue(c.fileName)};
        EXPECT_EQ(settings.ReadString("Drive", "?"), breaks[0] ? "/old" : c.drive);
        EXPECT_EQ(settings.ReadString("Directory", "?"), breaks[1] ? "/old/d" : c.directory);
        EXPECT_EQ(settings.ReadString("FileName", "?"), breaks[2] ? "/old/d/f" : c.fileName);
    }
}

TEST(SettingsFile, FailureOfTheFileStopsWritingTheKeys) {
    TempDir dir;
    const std::string before = "[Path]\r\nDrive=/\r\n";
    const std::string path = dir.Write("CONFIG.INI", before);
    const testing::InstalledWriteFaults faults({.failAt = WriteStep::Write, .errnum = ENOSPC});
    SettingsFile settings(path);
    testing::ExpectError(
        [&] {
            // Directory holds an LF, yet the error reported is ENOSPC rather than the line break,
            // and the file stays as it was.
            settings.WriteStrings({{"Drive", "/mnt"}, {"Directory", "/mnt/d\n"}, {"FileName", ""}});
        },
        path, ErrorText(ENOSPC));
    EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
}  // namespace nametables
