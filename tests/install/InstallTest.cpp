// cmake --install: the files it puts in place, and that each of them works where it lands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "RunProcess.h"
#include "TempDir.h"

namespace nametables::testing {
namespace {

constexpr bool WithWindow = NAMETABLES_WITH_WINDOW != 0;
const std::string SourceDir = NAMETABLES_SOURCE_DIR;

const std::string ListerFile = "usr/bin/nametables-list";
const std::string ManualFile = "usr/share/man/man1/nametables-list.1.gz";
const std::string WindowFile = "usr/bin/nametables";
const std::string DesktopFile = "usr/share/applications/nametables.desktop";
const std::string IconFile = "usr/share/icons/hicolor/scalable/apps/nametables.svg";

// Installs the build into `destdir` under the prefix /usr, optionally one component.
void Install(const TempDir& destdir, const std::string& component = "") {
    std::vector<std::string> args = {"--install", NAMETABLES_BINARY_DIR, "--prefix", "/usr"};
    if (!component.empty()) {
        args.push_back("--component");
        args.push_back(component);
    }
    ProcessSetup setup;
    setup.environment = {"DESTDIR=" + destdir.Path()};
    const ProcessResult result = RunProcess(NAMETABLES_CMAKE, args, setup);
    ASSERT_TRUE(result.ExitedWith(0)) << result.out << result.err;
}

// Every file and link below `root`, as paths relative to it.
std::set<std::string> InstalledFiles(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    return files;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & 0111) == 0111;
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
std::string DesktopValue(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return "";
}

// Rendered text without the "X backspace X" bold and "_ backspace X" underlining that man
// may keep when its output is not a terminal.
std::string WithoutOverstrikes(const std::string& text) {
    std::string plain;
    for (const char c : text) {
        if (c == '\b') {
            if (!plain.empty()) plain.pop_back();
        } else {
            plain += c;
        }
    }
    return plain;
}

TEST(Install, PutsEveryFileInPlace) {
    const TempDir destdir;
    Install(destdir);

    std::set<std::string> expected = {ListerFile, ManualFile};
    if (WithWindow) expected.insert({WindowFile, DesktopFile, IconFile});
    EXPECT_EQ(InstalledFiles(destdir.Path()), expected);

    EXPECT_TRUE(IsExecutableFile(destdir / ListerFile));
    if (WithWindow) {
        EXPECT_TRUE(IsExecutableFile(destdir / WindowFile));
        EXPECT_EQ(ReadFileBytes(destdir / DesktopFile),
                  ReadFileBytes(SourceDir + "/packaging/nametables.desktop"));
        EXPECT_EQ(ReadFileBytes(destdir / IconFile),
                  ReadFileBytes(SourceDir + "/packaging/nametables.svg"));
    }
}

// Where no window can open, the lister alone can be installed.
TEST(Install, ListerComponentHoldsTheListerAndItsManualPage) {
    const TempDir destdir;
    Install(destdir, "lister");
    EXPECT_EQ(InstalledFiles(destdir.Path()), (std::set<std::string>{ListerFile, ManualFile}));

    const ProcessResult result = RunProcess(destdir / ListerFile, {"--version"});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, "nametables-list " NAMETABLES_VERSION "\n");
}

TEST(Install, ManualPageRendersWithoutWarnings) {
    const TempDir destdir;
    Install(destdir, "lister");

    ProcessSetup setup;
    setup.environment = {"MANWIDTH=80"};
    const ProcessResult man = RunProcess("man", {"--warnings", "-l", destdir / ManualFile}, setup);
    EXPECT_TRUE(man.ExitedWith(0)) << man.err;
    EXPECT_EQ(man.err, "");
    const std::string page = WithoutOverstrikes(man.out);
    for (const char* section :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"}) {
        EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }

    const ProcessResult groff =
        RunProcess("groff", {"-ww", "-man", "-z", SourceDir + "/cli/nametables-list.1"});
    EXPECT_TRUE(groff.ExitedWith(0)) << groff.err;
    EXPECT_EQ(groff.err, "");
}

// The entry is checked where it is installed, or in the sources when the window is not
// built (it is installed only with the window it starts).
TEST(Install, DesktopEntryIsValidAndNamesTheInstalledFiles) {
    const TempDir destdir;
    Install(destdir);
    const std::string entry =
        WithWindow ? destdir / DesktopFile : SourceDir + "/packaging/nametables.desktop";

    const ProcessResult validate = RunProcess("desktop-file-validate", {entry});
    EXPECT_TRUE(validate.ExitedWith(0)) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, "");

    const std::string text = ReadFileBytes(entry);
    EXPECT_EQ(DesktopValue(text, "Exec"), "nametables %f");
    EXPECT_EQ(DesktopValue(text, "Icon"), "nametables");
    EXPECT_EQ(std::filesystem::path(WindowFile).filename(), "nametables");
    EXPECT_EQ(std::filesystem::path(IconFile).stem(), "nametables");

    const std::string icon =
        WithWindow ? destdir / IconFile : SourceDir + "/packaging/nametables.svg";
    const ProcessResult file = RunProcess("file", {"--brief", icon});
    EXPECT_TRUE(file.out.starts_with("SVG Scalable Vector Graphics image")) << file.out;
}

}  // namespace
}  // namespace nametables::testing
