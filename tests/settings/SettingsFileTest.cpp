#include <gtest/gtest.h>

#include <string>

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
    UmaskScope umask(022);
    TempDir dir;
    SettingsPlaceInputs inputs;
    inputs.executablePath = dir / "app/nametables";
    inputs.xdgConfigHome = dir / "config";  // not there yet, nor its "nametables"
    inputs.directoryWritable = [](const std::string&) { return false; };
    SettingsFile settings(SettingsPath(inputs));
    ASSERT_EQ(settings.Path(), dir / "config/nametables/CONFIG.INI");

    EXPECT_EQ(settings.ReadString("Mask", "*.*"), "*.*");
    settings.WriteString("Drive", "/");
    settings.WriteString("Directory", "/data/tables");
    settings.WriteString("FileName", "");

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
    ASSERT_EQ(::chmod(config.c_str(), 0755), 0);
    SettingsFile settings(config + "/CONFIG.INI");
    settings.WriteString("Drive", "/");
    EXPECT_EQ(PermissionBits(config), 0755u);
    EXPECT_EQ(settings.ReadString("Drive", "C"), "/");
}

TEST(SettingsFile, DirectoryThatCannotBeMadeGivesErrorNamingTheFile) {
    TempDir dir;
    const std::string path = dir.Write("plain", "x") + "/nametables/CONFIG.INI";
    SettingsFile settings(path);
    try {
        settings.WriteString("Drive", "/");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_NE(error.Reason().find(ErrorText(ENOTDIR)), std::string::npos) << error.Reason();
    }
    EXPECT_EQ(ReadFileBytes(dir / "plain"), "x");
}

TEST(SettingsFile, FailedWriteRaisesErrorAndKeepsFile) {
    TempDir dir;
    const std::string before = "[Path]\r\nDrive=/\r\n";
    const std::string path = dir.Write("CONFIG.INI", before);
    SettingsFile settings(path, AtomicWriteFaults{AtomicWriteStep::Write, ENOSPC});
    EXPECT_THROW(settings.WriteString("Drive", "/mnt"), Error);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(settings.ReadString("Drive", "C"), "/");
}

}  // namespace
}  // namespace nametables
