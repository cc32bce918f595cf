/*
 * Tests for SettingsPath, which chooses between CONFIG.INI beside the executable and a per-user
 * place. The program stays beside its own file when the seam says that directory is writable and
 * the layout is not an installed one (bin with a desktop entry under share/applications). An
 * installed program still keeps a writable CONFIG.INI that already lies beside it. Otherwise the
 * per-user place is an absolute XDG_CONFIG_HOME, then HOME/.config, and failing both the file
 * stays beside the executable. CurrentSettingsPlaceInputs is tested against the real environment,
 * with home taken from the password database when HOME is unset or empty.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/core/Error.h"
#include "settings/SettingsFile.h"

namespace nametables {
namespace {

using testing::TempDir;

// BinWithoutDesktopEntry uses a bin directory but no desktop entry, and is treated like Plain.
enum class Layout { Plain, Installed, BinWithoutDesktopEntry };
enum class Expected { Beside, XdgConfigHome, HomeConfig };

struct PlaceCase {
    const char* name;
    Layout layout;
    bool configBeside;  // CONFIG.INI already lies beside the executable
    bool writable;      // what the seam says of the executable's directory
    const char* xdg;    // "@" stands for the temporary directory's "xdg"
    // When set, inputs.home is <tmp>/home; otherwise it is empty.
    bool home;
    Expected expected;
};

// <tmp>/app/nametables, or <tmp>/prefix/bin/nametables with or without
// <tmp>/prefix/share/applications/nametables.desktop. Returns the executable's path.
std::string LayOut(const TempDir& dir, Layout layout) {
    if (layout == Layout::Plain) {
        dir.MakeDir("app");
        return dir.Write("app/nametables", "program");
    }
    dir.MakeDir("prefix/bin");
    // Only the desktop entry marks a bin layout as installed.
    if (layout == Layout::Installed) {
        dir.MakeDir("prefix/share/applications");
        dir.Write("prefix/share/applications/nametables.desktop", "[Desktop Entry]\n");
    }
    return dir.Write("prefix/bin/nametables", "program");
}

TEST(SettingsPath, ChoosesBesideExecutableOrPerUser) {
    const PlaceCase cases[] = {
        {"ExistingWritableBesideWins", Layout::Plain, true, true, "@", true, Expected::Beside},
        {"NewFileBesideWritableProgram", Layout::Plain, false, true, "@", true, Expected::Beside},
        {"UnwritableDirectoryGoesPerUser", Layout::Plain, false, false, "@", true,
         Expected::XdgConfigHome},
        {"ExistingButUnwritableGoesPerUser", Layout::Plain, true, false, "@", true,
         Expected::XdgConfigHome},
        {"InstalledGoesPerUser", Layout::Installed, false, true, "@", true,
         Expected::XdgConfigHome},
        {"InstalledWithWritableFileBesideKeepsIt", Layout::Installed, true, true, "@", true,
         Expected::Beside},
        {"InstalledWithUnwritableFileBesideGoesPerUser", Layout::Installed, true, false, "@", true,
         Expected::XdgConfigHome},
        {"BinWithoutDesktopEntryIsNotInstalled", Layout::BinWithoutDesktopEntry, false, true, "@",
         true, Expected::Beside},
        {"NoXdgConfigHomeUsesHomeConfig", Layout::Installed, false, true, "", true,
         Expected::HomeConfig},
        {"RelativeXdgConfigHomeIgnored", Layout::Installed, false, true, "xdg", true,
         Expected::HomeConfig},
        {"NoPerUserPlaceStaysBeside", Layout::Plain, false, false, "", false, Expected::Beside},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string executable = LayOut(dir, c.layout);
        // The directory part of the executable's path: <tmp>/app/nametables gives <tmp>/app.
        const std::string exeDir = executable.substr(0, executable.rfind('/'));
        // dir.Write takes a path relative to the temporary directory, so the "<tmp>/" prefix is
        // cut off, including the slash.
        if (c.configBeside) dir.Write(exeDir.substr(dir.Path().size() + 1) + "/CONFIG.INI", "");

        SettingsPlaceInputs inputs;
        inputs.executablePath = executable;
        // "@" becomes an absolute path. The relative "xdg" must be ignored, and "" stands for no
        // XDG_CONFIG_HOME.
        inputs.xdgConfigHome = std::string(c.xdg) == "@" ? dir / "xdg" : c.xdg;
        inputs.home = c.home ? dir / "home" : "";
        std::optional<std::string> asked;
        inputs.directoryWritable = [&](const std::string& directory) {
            asked = directory;
            return c.writable;
        };

        const std::string expected = c.expected == Expected::Beside ? exeDir + "/CONFIG.INI"
                                     : c.expected == Expected::XdgConfigHome
                                         ? dir / "xdg/nametables/CONFIG.INI"
                                         : dir / "home/.config/nametables/CONFIG.INI";
        EXPECT_EQ(SettingsPath(inputs), expected);
        EXPECT_EQ(asked, exeDir);
    }
}

// No directoryWritable is given here, so the default check looks at the real temporary directory,
// which is writable.
TEST(SettingsPath, DefaultWritableCheckAsksTheFileSystem) {
    TempDir dir;
    SettingsPlaceInputs inputs;
    inputs.executablePath = LayOut(dir, Layout::Plain);
    inputs.home = dir / "home";
    EXPECT_EQ(SettingsPath(inputs), dir / "app/CONFIG.INI");

    // A directory that is not there cannot be written.
    inputs.executablePath = dir / "gone/nametables";
    // A missing directory counts as unwritable. No xdgConfigHome is set, so the file goes under
    // HOME/.config.
    EXPECT_EQ(SettingsPath(inputs), dir / "home/.config/nametables/CONFIG.INI");
}

// Sets or unsets an environment variable for one test and puts it back.
class EnvironmentScope {
public:
    // The old value is saved before any change. A null value unsets the variable.
    EnvironmentScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    // The name is kept as a pointer and not copied, so it must outlive the scope; the callers pass
    // string literals.
    const char* name_;
    // Empty means the variable was unset, so the destructor unsets it. A variable that was set but
    // empty is restored as "".
    std::optional<std::string> old_;
};

TEST(CurrentSettingsPlaceInputs, ReadsProcessEnvironment) {
    EnvironmentScope xdg("XDG_CONFIG_HOME", "/xdg/place");
    EnvironmentScope home("HOME", "/home/place");
    const SettingsPlaceInputs inputs = CurrentSettingsPlaceInputs();
    EXPECT_EQ(inputs.xdgConfigHome, "/xdg/place");
    EXPECT_EQ(inputs.home, "/home/place");
    EXPECT_TRUE(inputs.executablePath.starts_with('/'));
    // The inputs come from the running test binary itself, so the path is absolute and ends in its
    // name.
    EXPECT_TRUE(inputs.executablePath.ends_with("/settings_tests")) << inputs.executablePath;
}

TEST(CurrentSettingsPlaceInputs, HomeFromPasswordDatabaseWhenUnsetOrEmpty) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Both an unset HOME and an empty one must fall back to the password database.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        EnvironmentScope xdg("XDG_CONFIG_HOME", nullptr);
        EnvironmentScope home("HOME", value);
        const SettingsPlaceInputs inputs = CurrentSettingsPlaceInputs();
        EXPECT_EQ(inputs.xdgConfigHome, "");
        EXPECT_EQ(inputs.home, user->pw_dir);
    }
}

}  // namespace
}  // namespace nametables
