// The window keeps the browse panel's place in CONFIG.INI from one run to the next.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QComboBox>
#include <QTest>

#include "LabelledMachine.h"
#include "WindowFixture.h"
#include "settings/SettingsFile.h"

namespace nametables::testing {
namespace {

class Settings : public WindowTest {
protected:
    std::string ConfigPath() const { return settings / "CONFIG.INI"; }
    void StoreConfig(const std::string& lines) { settings.Write("CONFIG.INI", lines); }
    std::string StoredConfig() const { return ReadFileBytes(ConfigPath()); }
};

TEST_F(Settings, FirstRunOpensWhereStartedAndCloseCreatesTheFile) {
    WriteTables("a.img", {"ONE"});
    TForm1& form = Open(data);
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(form.flb.Mask(), "*.*");
    EXPECT_EQ(form.Caption(), "Content of  a.img");

    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(StoredConfig(),
              "[Path]\r\nDrive=/\r\nDirectory=" + data + "\r\nFileName=" + data + "/a.img\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Settings, StoredDirectoryAndTwoPatternMaskAreApplied) {
    const std::string other = root.MakeDir("other");
    root.Write("other/b.img", "x");
    root.Write("other/a.dat", "x");
    root.Write("other/c.txt", "x");
    StoreConfig("[Path]\r\nDirectory=" + other + "\r\nMask=*.img; *.dat\r\n");

    TForm1& form = Open(data);
    EXPECT_EQ(form.dlb.Directory(), other);
    EXPECT_EQ(form.flb.Directory(), other);
    EXPECT_EQ(form.flb.Items().Entries(), (std::vector<std::string>{"a.dat", "b.img"}));
    EXPECT_EQ(form.Caption(), "Content of  a.dat");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Settings, StoredDriveWithoutDirectoryOpensOnThatDrivesDirectory) {
    const std::string volume = root.MakeDir("volume");
    root.Write("volume/v.img", "x");
    drives = {"/", volume};
    StoreConfig("[Path]\nDrive=" + volume + "\n");

    TForm1& form = Open(data);
    EXPECT_EQ(form.dcb.Drive(), volume);
    EXPECT_EQ(form.dlb.Directory(), volume);
    EXPECT_EQ(form.Caption(), "Content of  v.img");
}

TEST_F(Settings, EmptyDriveKeepsTheCurrentDrive) {
    const std::string other = root.MakeDir("other");
    StoreConfig("[Path]\r\nDrive=\r\nDirectory=" + other + "\r\n");
    TForm1& form = Open(data);
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(form.dlb.Directory(), other);
    EXPECT_TRUE(errors.empty());
}

// A saved place that is gone (a stick unplugged, a directory removed) or that cannot be a
// path is reported once; the window opens where it was started, with the saved mask.
TEST_F(Settings, PlaceThatCannotBeAppliedIsReportedOnceAndTheMaskStillApplies) {
    using namespace std::string_literals;
    WriteTables("a.img", {"ONE"});
    Write("b.dat", "x");
    const std::string stick = root.MakeDir("stick");
    drives = {"/", stick};
    std::filesystem::remove(stick);  // unplugged, still in the mount table
    struct Case {
        std::string name;
        std::string config;
        std::string error;
    };
    const std::string gone = root.Path() + "/gone";
    for (const Case& c : {
             Case{"directory gone", "[Path]\r\nDirectory=" + gone + "\r\nMask=*.dat\r\n",
                  gone + ": No such file or directory"},
             Case{"drive that is not a drive", "[Path]\r\nDrive=/not-a-drive\r\nMask=*.dat\r\n",
                  "/not-a-drive: not a drive"},
             Case{"drive that cannot be a path", "[Path]\r\nDrive=/\0/etc\r\nMask=*.dat\r\n"s,
                  ConfigPath() + ": Drive: a path cannot hold a NUL byte"},
             Case{"drive whose mount point is gone",
                  "[Path]\r\nDrive=" + stick + "\r\nDirectory=" + stick + "/sub\r\nMask=*.dat\r\n",
                  stick + ": No such file or directory"},
         }) {
        SCOPED_TRACE(c.name);
        errors.clear();
        StoreConfig(c.config);
        TForm1& form = Open(data);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.dcb.Drive(), "/");
        EXPECT_EQ(form.dlb.Directory(), data);
        EXPECT_EQ(form.flb.Mask(), "*.dat");
        EXPECT_EQ(form.flb.Items().Entries(), std::vector<std::string>{"b.dat"});
        // The rest of the creation is skipped: no file is selected (the mask's change named
        // none in the caption).
        EXPECT_EQ(form.flb.ItemIndex(), -1);
        EXPECT_EQ(form.Caption(), "Content of  ");
    }
}

// Sets an environment variable for the test's length.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Started from a directory that was deleted, the window opens all the same: where CONFIG.INI
// says when that can be applied, else in the home directory, else at "/". That the start
// directory is gone is reported once.
TEST_F(Settings, StartedFromADeletedDirectoryOpensElsewhere) {
    const std::string home = root.MakeDir("home");
    root.Write("home/h.img", "x");
    const std::string other = root.MakeDir("other");
    root.Write("other/o.img", "x");
    const std::string startGone = ".: No such file or directory";
    struct Case {
        std::string name;
        std::string config;
        std::string home;
        std::string opensAt;
        std::vector<std::string> errors;
    };
    for (const Case& c : {
             Case{"saved directory",
                  "[Path]\r\nDirectory=" + other + "\r\n",
                  home,
                  other,
                  {startGone}},
             Case{"no saved place", "", home, home, {startGone}},
             Case{"saved directory gone",
                  "[Path]\r\nDirectory=" + root / "gone" + "\r\n",
                  home,
                  home,
                  {startGone, root / "gone" + ": No such file or directory"}},
             Case{"home gone too", "", root / "no-home", "/", {startGone}},
         }) {
        SCOPED_TRACE(c.name);
        errors.clear();
        StoreConfig(c.config);
        const ScopedEnvironment homeVariable("HOME", c.home);
        const std::string started = root.MakeDir("started");
        ASSERT_EQ(::chdir(started.c_str()), 0);
        ASSERT_EQ(::rmdir(started.c_str()), 0);

        TForm1Options options;
        options.settingsPath = ConfigPath();
        TForm1& form = *Application().CreateForm<TForm1>(options);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.dcb.Drive(), "/");
        EXPECT_EQ(form.dlb.Directory(), c.opensAt);
        EXPECT_EQ(form.flb.Directory(), c.opensAt);
    }
}

TEST_F(Settings, StoredPathHoldingNulIsRefusedAndTheWindowOpens) {
    using namespace std::string_literals;
    root.MakeDir("data/t1");  // where "t1\0/etc" would lead if cut at the NUL
    struct Case {
        std::string name;
        std::string config;
        std::string key;
    };
    for (const Case& c : {
             Case{"directory", "[Path]\r\nDirectory=t1\0/etc\r\n"s, "Directory"},
             Case{"drive", "[Path]\r\nDrive=/\0/etc\r\nDirectory=t1\r\n"s, "Drive"},
         }) {
        SCOPED_TRACE(c.name);
        errors.clear();
        StoreConfig(c.config);
        TForm1& form = Open(data);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], ConfigPath() + ": " + c.key + ": a path cannot hold a NUL byte");
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.dcb.Drive(), "/");
        EXPECT_EQ(form.dlb.Directory(), data);
    }
}

TEST_F(Settings, ConfigLargerThanOneMebibyteIsReportedAndKept) {
    StoreConfig("[Path]\r\nDirectory=/\r\n");
    ASSERT_EQ(::truncate(ConfigPath().c_str(), 1024 * 1024 + 1), 0);
    const std::string before = StoredConfig();

    TForm1& form = Open(data);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], ConfigPath() + ": file too large");
    EXPECT_EQ(form.dlb.Directory(), data);

    form.Close();
    EXPECT_FALSE(form.Visible());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], ConfigPath() + ": file too large");
    EXPECT_EQ(StoredConfig(), before);
}

// A value with a line break cannot be stored; the keys that can are stored all the same.
TEST_F(Settings, ValueWithLineBreakSkipsOnlyItsKeyAtClose) {
    struct Case {
        std::string name;
        std::string drive;  // fed as a drive when not "/"
        std::string start;
        std::string file;  // a file to create, relative to root; empty: none
        std::string stored;
        std::string error;
    };
    const std::string volume = root.MakeDir("vol\nume");
    const std::string lines = root.MakeDir("li\rnes");
    for (const Case& c : {
             Case{"file name", "/", data, "data/a\nb.img",
                  "[Path]\r\nDrive=/\r\nDirectory=" + data + "\r\n",
                  "FileName not saved: a value cannot hold a line break"},
             Case{"directory", "/", lines, "li\rnes/a.img", "[Path]\r\nDrive=/\r\n",
                  "Directory, FileName not saved: a value cannot hold a line break"},
             Case{"drive, nothing selected", volume, volume, "", "[Path]\r\nFileName=\r\n",
                  "Drive, Directory not saved: a value cannot hold a line break"},
         }) {
        SCOPED_TRACE(c.name);
        errors.clear();
        std::filesystem::remove(ConfigPath());
        drives = {"/"};
        if (c.drive != "/") drives.push_back(c.drive);
        if (!c.file.empty()) root.Write(c.file, "x");
        TForm1& form = Open(c.start);
        ASSERT_TRUE(errors.empty());
        ASSERT_EQ(form.dcb.Drive(), c.drive);

        form.Close();
        EXPECT_FALSE(form.Visible());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], ConfigPath() + ": " + c.error);
        EXPECT_EQ(StoredConfig(), c.stored);
    }
}

// The drive selector names a labelled volume after its path, its control bytes and bytes
// that are not UTF-8 drawn as in any other name; the drive a user picks, what the handlers
// see and what CONFIG.INI keeps stay the path alone.
TEST_F(Settings, DriveSelectorShowsLabelsWhileTheDriveStaysItsPath) {
    const std::string stick = root.MakeDir("DISK1");
    root.Write("DISK1/s.img", "x");
    const std::string odd = root.MakeDir("odd");
    LabelledMachine machine;
    machine.Mount(machine.Device("sda1"), "/");
    machine.Mount(machine.Device("sdb1"), stick, "vfat");
    machine.LabelLink("DISK1", "../../sdb1");
    machine.Mount(machine.Device("sdc1"), odd);
    machine.LabelLink("Esc\\x1bBad\\xff", "../../sdc1");
    const std::string table = machine.MountInfo();
    Application().SetVolumeFactory([&] {
        return std::make_unique<MountInfoVolumes>(table, machine.DeviceDirectory());
    });

    TForm1& form = Open(data);
    std::vector<std::string> seen;  // the drive, as the handler finds it
    form.dcb.OnChange = [&, inner = form.dcb.OnChange] {
        seen.push_back(form.dcb.Drive());
        inner();
    };
    auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());
    const std::vector<QString> shown = {
        "/",
        QString::fromStdString(stick) + " [DISK1]",
        QString::fromStdString(odd) + " [Esc" + QChar(0x241B) + "Bad" + QChar(0xFFFD) + "]",
    };
    ASSERT_EQ(combo.count(), static_cast<int>(shown.size()));
    for (int i = 0; i < combo.count(); ++i) EXPECT_EQ(combo.itemText(i), shown[i]) << i;

    QTest::keyClick(&combo, Qt::Key_Down);  // the user picks the stick
    EXPECT_EQ(seen, std::vector<std::string>{stick});
    EXPECT_EQ(form.dcb.Drive(), stick);
    EXPECT_EQ(form.dlb.Directory(), stick);
    EXPECT_EQ(combo.currentText(), shown[1]);
    form.Close();
    EXPECT_EQ(SettingsFile(ConfigPath()).ReadString("Drive", "<missing>"), stick);
    EXPECT_EQ(StoredConfig().find("[DISK1]"), std::string::npos) << StoredConfig();

    // Read back, the stored path is the drive again.
    TForm1& again = Open(data);
    EXPECT_EQ(again.dcb.Drive(), stick);
    EXPECT_EQ(static_cast<QComboBox*>(again.dcb.Widget())->currentText(), shown[1]);
    EXPECT_TRUE(errors.empty());
    Application().ReleaseMainForm();  // while its mount table is there
}

TEST_F(Settings, ClosingWithNothingSelectedStoresAnEmptyFileName) {
    StoreConfig("; kept\r\n[Other]\r\nKey=1\r\n[Path]\r\nMask=*.img\r\n");
    TForm1& form = Open(data);
    ASSERT_EQ(form.flb.ItemIndex(), -1);
    form.Close();
    EXPECT_EQ(StoredConfig(),
              "; kept\r\n[Other]\r\nKey=1\r\n[Path]\r\nMask=*.img\r\nDrive=/\r\n"
              "Directory=" +
                  data + "\r\nFileName=\r\n");
}

TEST_F(Settings, FailedSaveIsReportedAndTheWindowClosesAllTheSame) {
    // CONFIG.INI's directory is a regular file: nothing to read, and no way to write.
    const std::string blocked = settings.Write("blocked", "") + "/CONFIG.INI";
    TForm1Options options;
    options.settingsPath = blocked;
    ASSERT_EQ(::chdir(data.c_str()), 0);
    TForm1& form = *Application().CreateForm<TForm1>(options);
    ASSERT_TRUE(errors.empty());

    form.Close();
    EXPECT_FALSE(form.Visible());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(blocked + ": ", 0), 0u) << errors[0];
}

}  // namespace
}  // namespace nametables::testing
