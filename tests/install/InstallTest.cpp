// cmake --install: the files it puts in place, and that each of them works where it lands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "TempDir.h"
#include "platform/core/Version.h"

namespace nametables::testing {
namespace {

constexpr bool WithWindow = NAMETABLES_WITH_WINDOW != 0;
const std::string SourceDir = NAMETABLES_SOURCE_DIR;

const std::string ListerFile = "usr/bin/nametables-list";
const std::string ManualFile = "usr/share/man/man1/nametables-list.1.gz";
const std::string CompletionFile = "usr/share/bash-completion/completions/nametables-list";
const std::string CopyrightFile = "usr/share/doc/nametables/copyright";
const std::string ChangelogFile = "usr/share/doc/nametables/changelog.gz";
const std::string DebianChangelogFile = "usr/share/doc/nametables/changelog.Debian.gz";
const std::string CatalogueFile = "usr/bin/nametables-catalogue";
const std::string CatalogueManualFile = "usr/share/man/man1/nametables-catalogue.1.gz";
const std::string CatalogueCompletionFile =
    "usr/share/bash-completion/completions/nametables-catalogue";
const std::string WindowFile = "usr/bin/nametables";
const std::string WindowManualFile = "usr/share/man/man1/nametables.1.gz";
const std::string DesktopFile = "usr/share/applications/nametables.desktop";
const std::string IconFile = "usr/share/icons/hicolor/scalable/apps/nametables.svg";

// What the lister's component installs; the copyright file and the changelogs come with
// it, as any install of the project needs them.
const std::set<std::string> ListerFiles = {ListerFile,    ManualFile,    CompletionFile,
                                           CopyrightFile, ChangelogFile, DebianChangelogFile};

// What the catalogue's component installs.
const std::set<std::string> CatalogueFiles = {CatalogueFile, CatalogueManualFile,
                                              CatalogueCompletionFile};

// Installs the build into `destdir` under the prefix /usr: one component, or all of them
// when `component` is empty; `options` go to cmake --install as well.
void Install(const TempDir& destdir, const std::string& component = "",
             const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"--install", NAMETABLES_BINARY_DIR, "--prefix", "/usr"};
    if (!component.empty()) {
        args.push_back("--component");
        args.push_back(component);
    }
    args.insert(args.end(), options.begin(), options.end());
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

// The bytes of a gzip file, through gunzip.
std::string Gunzipped(const std::string& path) {
    const ProcessResult gunzip = RunProcess("gzip", {"-d", "-c", path});
    EXPECT_TRUE(gunzip.ExitedWith(0)) << gunzip.err;
    return gunzip.out;
}

// The text of a DEP-5 License field's body, or of a plain licence file, as paragraphs of
// words: line breaks, indentation and the "." of empty lines do not count.
std::vector<std::string> LicenceParagraphs(const std::string& text) {
    std::vector<std::string> paragraphs(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        bool empty = true;
        while (words >> word) {
            if (word == "." && empty) break;
            paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + word;
            empty = false;
        }
        if (empty && !paragraphs.back().empty()) paragraphs.emplace_back();
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

TEST(Install, PutsEveryFileInPlace) {
    const TempDir destdir;
    Install(destdir);

    std::set<std::string> expected = ListerFiles;
    expected.insert(CatalogueFiles.begin(), CatalogueFiles.end());
    if (WithWindow) expected.insert({WindowFile, WindowManualFile, DesktopFile, IconFile});
    EXPECT_EQ(InstalledFiles(destdir.Path()), expected);

    EXPECT_TRUE(IsExecutableFile(destdir / ListerFile));
    EXPECT_EQ(ReadFileBytes(destdir / CompletionFile),
              ReadFileBytes(SourceDir + "/packaging/nametables-list.bash-completion"));
    EXPECT_TRUE(IsExecutableFile(destdir / CatalogueFile));
    EXPECT_EQ(ReadFileBytes(destdir / CatalogueCompletionFile),
              ReadFileBytes(SourceDir + "/packaging/nametables-catalogue.bash-completion"));
    if (WithWindow) {
        EXPECT_TRUE(IsExecutableFile(destdir / WindowFile));
        EXPECT_EQ(ReadFileBytes(destdir / DesktopFile),
                  ReadFileBytes(SourceDir + "/packaging/nametables.desktop"));
        EXPECT_EQ(ReadFileBytes(destdir / IconFile),
                  ReadFileBytes(SourceDir + "/packaging/nametables.svg"));
    }
}

// Where no window can open, the lister alone can be installed.
TEST(Install, ListerComponentHoldsTheListerAndItsFiles) {
    const TempDir destdir;
    Install(destdir, "lister");
    EXPECT_EQ(InstalledFiles(destdir.Path()), ListerFiles);

    const ProcessResult result = RunProcess(destdir / ListerFile, {"--version"});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, "nametables-list " NAMETABLES_VERSION "\nLicense: MIT\n");
}

TEST(Install, CatalogueComponentHoldsTheCatalogueAndItsFiles) {
    const TempDir destdir;
    Install(destdir, "catalogue");
    EXPECT_EQ(InstalledFiles(destdir.Path()), CatalogueFiles);

    const ProcessResult result = RunProcess(destdir / CatalogueFile, {"--version"});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, "nametables-catalogue " NAMETABLES_VERSION "\nLicense: MIT\n");
}

// --help and --version are answered before the window needs a display.
TEST(Install, WindowAnswersHelpAndVersionWithoutADisplay) {
    if (!WithWindow) GTEST_SKIP() << "the window is not built";
    const TempDir destdir;
    Install(destdir, "desktop");

    // env -i: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
    ProcessResult result = RunProcess("env", {"-i", destdir / WindowFile, "--version"});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_EQ(result.out, "nametables " NAMETABLES_VERSION "\nLicense: MIT\n");
    EXPECT_EQ(result.err, "");

    result = RunProcess("env", {"-i", destdir / WindowFile, "--help"});
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    EXPECT_TRUE(result.out.starts_with("Usage: nametables [--help] [--version] [PATH]\n"))
        << result.out;
    for (const char* option : {"--help", "--version"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(result.err, "");

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ProcessSetup toFullDisk;
    toFullDisk.stdoutFd = full;
    result = RunProcess(destdir / WindowFile, {"--version"}, toFullDisk);
    ::close(full);
    EXPECT_TRUE(result.ExitedWith(1));
    EXPECT_EQ(result.err, "nametables: standard output: No space left on device\n");
}

TEST(Install, ManualPagesRenderWithoutWarnings) {
    struct Page {
        std::string installed;
        std::string source;
        std::string seeAlso;
        std::vector<std::string> sections;
    };
    std::vector<Page> pages = {
        {ManualFile,
         "cli/nametables-list.1",
         "nametables(1)",
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}},
        {CatalogueManualFile,
         "catalogue/nametables-catalogue.1",
         "nametables-list(1)",
         {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "EXAMPLES",
          "SEE ALSO"}},
    };
    if (WithWindow) {
        pages.push_back({WindowManualFile,
                         "packaging/nametables.1",
                         "nametables-list(1)",
                         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                          "EXIT STATUS", "SEE ALSO"}});
    }
    const TempDir destdir;
    Install(destdir);

    for (const Page& page : pages) {
        SCOPED_TRACE(page.source);
        ProcessSetup setup;
        setup.environment = {"MANWIDTH=80"};
        const ProcessResult man =
            RunProcess("man", {"--warnings", "-l", destdir / page.installed}, setup);
        EXPECT_TRUE(man.ExitedWith(0)) << man.err;
        EXPECT_EQ(man.err, "");
        const std::string text = WithoutOverstrikes(man.out);
        for (const std::string& section : page.sections) {
            EXPECT_NE(text.find("\n" + section + "\n"), std::string::npos) << section;
        }
        const std::size_t seeAlso = text.find("\nSEE ALSO\n");
        EXPECT_NE(text.find(page.seeAlso, seeAlso), std::string::npos) << page.seeAlso;
        // The footer names the version the page describes.
        EXPECT_NE(text.rfind("nametables " NAMETABLES_VERSION), std::string::npos);

        const ProcessResult groff =
            RunProcess("groff", {"-ww", "-man", "-z", SourceDir + "/" + page.source});
        EXPECT_TRUE(groff.ExitedWith(0)) << groff.err;
        EXPECT_EQ(groff.err, "");
    }
}

// The copyright file is machine-readable (DEP-5) and carries the licence of LICENSE.
TEST(Install, CopyrightFileCarriesTheLicence) {
    const TempDir destdir;
    Install(destdir, "lister");
    const std::string copyright = ReadFileBytes(destdir / CopyrightFile);

    EXPECT_TRUE(copyright.starts_with(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the nametables authors\n"
                             "License: Expat\n"),
              std::string::npos);

    // The stand-alone License paragraph, after its first line, against LICENSE without its
    // title and copyright line.
    const std::string header = "\n\nLicense: Expat\n";
    const std::size_t body = copyright.find(header);
    ASSERT_NE(body, std::string::npos);
    const std::string licence = ReadFileBytes(SourceDir + "/LICENSE");
    ASSERT_TRUE(licence.starts_with("MIT License\n\nCopyright (c) 2026 the nametables authors\n"));
    const std::size_t permission = licence.find("Permission is hereby granted");
    ASSERT_NE(permission, std::string::npos);
    EXPECT_EQ(LicenceParagraphs(copyright.substr(body + header.size())),
              LicenceParagraphs(licence.substr(permission)));
}

// The changelogs and manual pages are the sources' files, compressed with -9 and without a
// name or date in the gzip header; both changelogs name this version as the latest release.
TEST(Install, ChangelogsAreCompressedAndNameThisVersion) {
    const TempDir destdir;
    Install(destdir, "lister");

    const struct {
        std::string installed;
        std::string source;
    } compressed[] = {
        {ChangelogFile, "CHANGELOG.md"},
        {DebianChangelogFile, "packaging/changelog.Debian"},
        {ManualFile, "cli/nametables-list.1"},
    };
    for (const auto& file : compressed) {
        SCOPED_TRACE(file.installed);
        const std::string gz = ReadFileBytes(destdir / file.installed);
        ASSERT_GE(gz.size(), 10u);
        EXPECT_EQ(gz.substr(0, 3), "\x1f\x8b\x08");
        EXPECT_EQ(gz[3] & 0x08, 0) << "a file name in the header";
        EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << "a date in the header";
        EXPECT_EQ(static_cast<unsigned char>(gz[8]), 2) << "not compressed with -9";
        EXPECT_EQ(Gunzipped(destdir / file.installed),
                  ReadFileBytes(SourceDir + "/" + file.source));
    }

    const std::string markdown = ReadFileBytes(SourceDir + "/CHANGELOG.md");
    EXPECT_NE(markdown.find("\n## " NAMETABLES_VERSION " "), std::string::npos);
    EXPECT_LT(markdown.find("\n## " NAMETABLES_VERSION " "), markdown.find("\n## 0.1.0 "));

    const ProcessResult parsed =
        RunProcess("dpkg-parsechangelog",
                   {"-l", SourceDir + "/packaging/changelog.Debian", "--show-field", "Version"});
    EXPECT_TRUE(parsed.ExitedWith(0)) << parsed.err;
    EXPECT_EQ(parsed.out, NAMETABLES_VERSION "\n");
}

// `cmake --install --strip`, as the package is made: symbols and the compiler's notes go,
// the build ID stays.
TEST(Install, StrippedProgramsKeepTheirBuildId) {
    const TempDir destdir;
    Install(destdir, "", {"--strip"});
    std::vector<std::string> programs = {ListerFile, CatalogueFile};
    if (WithWindow) programs.push_back(WindowFile);
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const ProcessResult sections = RunProcess("readelf", {"-S", "-W", destdir / program});
        ASSERT_TRUE(sections.ExitedWith(0)) << sections.err;
        EXPECT_EQ(sections.out.find(".symtab"), std::string::npos);
        EXPECT_EQ(sections.out.find(".comment"), std::string::npos);
        EXPECT_EQ(sections.out.find(" .note "), std::string::npos);
        EXPECT_NE(sections.out.find(".note.gnu.build-id"), std::string::npos);

        const ProcessResult version = RunProcess(destdir / program, {"--version"});
        EXPECT_TRUE(version.ExitedWith(0)) << version.err;
    }
}

// The candidates the completion of `command` (installed at `completion`, its function
// `function`) offers for `line`, split into `words` as readline splits them, in `directory`:
// loaded as bash-completion loads it, sorted, on one line.
std::string Complete(const std::string& completion, const std::string& command,
                     const std::string& function, const std::string& line,
                     const std::vector<std::string>& words, const std::string& directory) {
    // Sets up what bash gives a completion function: the words ("=" is a word of its own),
    // the line and the cursor at its end.
    const std::string script = R"(
source /usr/share/bash-completion/bash_completion || exit 3
source "$1" || exit 4
[[ $(complete -p "$2") == "complete -F $3 $2" ]] || exit 5
function=$3
COMP_LINE=$4; COMP_POINT=${#COMP_LINE}
shift 4
COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
)";
    std::vector<std::string> args = {"-c", script, "bash", completion, command, function, line};
    args.insert(args.end(), words.begin(), words.end());
    ProcessSetup inDirectory;
    inDirectory.workingDirectory = directory;
    const ProcessResult result = RunProcess("bash", args, inDirectory);
    EXPECT_TRUE(result.ExitedWith(0)) << result.err;
    return result.out;
}

// The completion, loaded as bash-completion loads it, in a directory with a file, a
// subdirectory and a file whose name starts with "-".
TEST(Install, BashCompletionCompletesOptionsFormatsAndFiles) {
    const TempDir destdir;
    Install(destdir, "lister");
    const TempDir work;
    work.Write("data.img", "");
    work.Write("-x.img", "");
    std::filesystem::create_directory(work / "dir1");

    const struct {
        std::string line;
        std::vector<std::string> words;
        std::string candidates;
    } cases[] = {
        {"nametables-list --",
         {"nametables-list", "--"},
         "-- --archives --files0-from= --format= --full-path --help --mask= --output= "
         "--recursive --show-control-chars --version"},
        {"nametables-list -",
         {"nametables-list", "-"},
         "-- --archives --files0-from= --format= --full-path --help --mask= --output= "
         "--recursive --show-control-chars --version -h -m -o -r"},
        {"nametables-list --fo", {"nametables-list", "--fo"}, "--format="},
        {"nametables-list --format=", {"nametables-list", "--format", "="}, "csv jsonl text"},
        {"nametables-list --format=j", {"nametables-list", "--format", "=", "j"}, "jsonl"},
        {"nametables-list -r --format ",
         {"nametables-list", "-r", "--format", ""},
         "csv jsonl text"},
        {"nametables-list -o d", {"nametables-list", "-o", "d"}, "data.img dir1"},
        {"nametables-list --files0-from=",
         {"nametables-list", "--files0-from", "="},
         "-x.img data.img dir1"},
        {"nametables-list --mask=", {"nametables-list", "--mask", "="}, ""},
        {"nametables-list -r ", {"nametables-list", "-r", ""}, "-x.img data.img dir1"},
        {"nametables-list -- -", {"nametables-list", "--", "-"}, "-x.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Complete(destdir / CompletionFile, "nametables-list", "_nametables_list", c.line,
                           c.words, work.Path()),
                  c.candidates + "\n");
    }
}

// The catalogue's completion: commands first, then each command's options and operands.
TEST(Install, CatalogueCompletionCompletesCommandsAndTheirOptions) {
    const TempDir destdir;
    Install(destdir, "catalogue");
    const TempDir work;
    work.Write("data.img", "");
    std::filesystem::create_directory(work / "dir1");
    const struct {
        std::string line;
        std::vector<std::string> words;
        std::string candidates;
    } cases[] = {
        {"nametables-catalogue ", {"nametables-catalogue", ""}, "add duplicates find forget list"},
        {"nametables-catalogue f", {"nametables-catalogue", "f"}, "find forget"},
        {"nametables-catalogue -", {"nametables-catalogue", "-"}, "--catalogue= --help --version -h"},
        {"nametables-catalogue --catalogue=x.sqlite ",
         {"nametables-catalogue", "--catalogue", "=", "x.sqlite", ""},
         "add duplicates find forget list"},
        {"nametables-catalogue add -", {"nametables-catalogue", "add", "-"},
         "-- --archives --catalogue= --files0-from= --help --mask= --recursive -h -m -r"},
        {"nametables-catalogue add -r d", {"nametables-catalogue", "add", "-r", "d"}, "data.img dir1"},
        {"nametables-catalogue find --", {"nametables-catalogue", "find", "--"},
         "--catalogue= --format= --help"},
        {"nametables-catalogue duplicates --format=",
         {"nametables-catalogue", "duplicates", "--format", "="}, "csv jsonl text"},
        {"nametables-catalogue find ", {"nametables-catalogue", "find", ""}, ""},
        {"nametables-catalogue forget d", {"nametables-catalogue", "forget", "d"}, "data.img dir1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Complete(destdir / CatalogueCompletionFile, "nametables-catalogue",
                           "_nametables_catalogue", c.line, c.words, work.Path()),
                  c.candidates + "\n");
    }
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
