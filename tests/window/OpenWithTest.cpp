// Opening the window at a file or folder: `nametables PATH`, a drop on the window.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "RunProcess.h"
#include "WindowFixture.h"
#include "window/CommandLine.h"

namespace nametables::testing {
namespace {

using Action = CommandLine::Action;

// Each case gives the arguments after the program name, the action ParseCommandLine must choose
// and the path it must keep: "--" ends the options so "--help" becomes a PATH, Qt's options such
// as "-style fusion" or "--platform offscreen" are skipped with their values, "--version" or
// "--help" wins even beside a path or extra words, and two paths or an unknown option give Usage.
TEST(CommandLineArguments, PathOptionsAndQtsOwn) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {{}, Action::Run, {}},
        {{"bank.img"}, Action::Run, "bank.img"},
        {{"-"}, Action::Run, "-"},
        {{"--", "--help"}, Action::Run, "--help"},
        {{"-style", "fusion", "dir"}, Action::Run, "dir"},
        {{"-platform=offscreen", "--reverse", "dir"}, Action::Run, "dir"},
        {{"--platform", "offscreen"}, Action::Run, {}},
        {{"dir", "--version"}, Action::Version, {}},
        {{"--help", "a", "b"}, Action::Help, {}},
        {{"a", "b"}, Action::Usage, {}},
        {{"--bogus"}, Action::Usage, {}},
        {{"-x", "a"}, Action::Usage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.path, c.path);
        // A problem message is present exactly when the action is Usage, so Help and Version carry
        // none.
        EXPECT_EQ(line.problem.empty(), c.action != Action::Usage);
    }
}

// NoDisplayReason takes the environment and the arguments and returns an empty string when a
// display can be found; any one of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or a "-platform"
// option is enough.
TEST(CommandLineArguments, DisplayIsLookedForWhereQtLooks) {
    using Environment = std::map<std::string, std::string>;
    EXPECT_NE(NoDisplayReason({}, {}), "");
    // A DISPLAY set to an empty value counts as unset, and a "-platform" after "--" is a path, not
    // an option, so a reason is still given.
    EXPECT_NE(NoDisplayReason(Environment{{"DISPLAY", ""}}, {"--", "-platform"}), "");
    EXPECT_EQ(NoDisplayReason(Environment{{"DISPLAY", ":0"}}, {}), "");
    EXPECT_EQ(NoDisplayReason(Environment{{"WAYLAND_DISPLAY", "wayland-0"}}, {}), "");
    EXPECT_EQ(NoDisplayReason(Environment{{"QT_QPA_PLATFORM", "offscreen"}}, {}), "");
    EXPECT_EQ(NoDisplayReason({}, {"-platform", "offscreen"}), "");
}

// The program itself: what it says and its exit status when it cannot show a window.
TEST(WindowProgram, UsageAndMissingDisplayEndInOneLine) {
    // Each variable is given an empty value so the child finds no display to use.
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        std::string err;
    };
    // Usage errors exit with 2 and print the problem, then the usage line; the missing display
    // exits with 1 and prints one line; standard output stays empty in every case.
    const Case cases[] = {
        {{"a", "b"},
         noDisplay,
         2,
         "nametables: more than one PATH\nUsage: nametables [--help] [--version] [PATH]\n"},
        {{"--bogus"},
         noDisplay,
         2,
         "nametables: unknown option '--bogus'\nUsage: nametables [--help] [--version] [PATH]\n"},
        {{},
         noDisplay,
         1,
         "nametables: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
         "set)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ProcessSetup setup;
        setup.environment = c.environment;
        const ProcessResult result = RunProcess(NAMETABLES_EXE, c.arguments, setup);
        EXPECT_TRUE(result.ExitedWith(c.status)) << result.status;
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }

    // A display named but not there: Qt's abort becomes one line.
    ProcessSetup setup;
    // With QT_QPA_PLATFORM=xcb, Qt tries to connect to the X display that DISPLAY names.
    setup.environment = {"DISPLAY=:97", "QT_QPA_PLATFORM=xcb"};
    const ProcessResult result = RunProcess(NAMETABLES_EXE, {}, setup);
    EXPECT_TRUE(result.ExitedWith(1)) << result.status;
    // rfind with start position 0 returns 0 only when the text begins with the prefix.
    EXPECT_EQ(result.err.rfind("nametables: cannot show the window: ", 0), 0u) << result.err;
    // Counting newlines checks that all of standard error is that one terminated line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// The window program's messages hide the controls of both sets as the lister's do, and
// quote an argument as a shell reads it back.
TEST(WindowProgram, MessagesHideControlsAndQuoteAsAShellReads) {
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    const std::string usage = std::string(UsageLine) + "\n";
    struct Case {
        std::string argument;
        std::string err;
    };
    // Each control byte shows as one '?': ESC, a C1 control written as two UTF-8 bytes, and a lone
    // 0x9B or BEL byte alike. A printable two-byte UTF-8 character passes unchanged. A single
    // quote is written as '\'' so a shell closes the quote, adds an escaped quote and reopens,
    // turning --a'b into '--a'\''b'.
    const Case cases[] = {
        {"--\x1b[31m", "nametables: unknown option '--?[31m'\n" + usage},
        {"--\xc2\x9b"
         "2J",
         "nametables: unknown option '--?2J'\n" + usage},
        {"--\x9b"
         "2J\x07",
         "nametables: unknown option '--?2J?'\n" + usage},
        {"--\xc4\x80", "nametables: unknown option '--\xc4\x80'\n" + usage},
        {"--a'b", "nametables: unknown option '--a'\\''b'\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.argument));
        ProcessSetup setup;
        setup.environment = noDisplay;
        const ProcessResult result = RunProcess(NAMETABLES_EXE, {c.argument}, setup);
        EXPECT_TRUE(result.ExitedWith(2)) << result.status;
        EXPECT_EQ(result.err, c.err);
    }

    // Qt's complaint about a display it cannot reach may name the display.
    ProcessSetup setup;
    // The control bytes go into DISPLAY itself, so they reach the message only through Qt's text
    // naming the display.
    setup.environment = {
        "DISPLAY=:97\x1b[31m\xc2\x9b"
        "2J",
        "QT_QPA_PLATFORM=xcb"};
    const ProcessResult result = RunProcess(NAMETABLES_EXE, {}, setup);
    EXPECT_TRUE(result.ExitedWith(1)) << result.status;
    EXPECT_EQ(result.err.rfind("nametables: cannot show the window: ", 0), 0u) << result.err;
    // Searching for the byte 0x9B also catches the two-byte form, whose second byte it is.
    EXPECT_EQ(result.err.find_first_of("\x1b\x9b"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// OpenPlaced must run first, since it sets `other` and the settings the window reads; the Drop
// helpers then act on the window it returns.
class OpenWith : public WindowTest {
protected:
    // The window as CONFIG.INI places it: in `other`, with a mask for ".img" files.
    TForm1& OpenPlaced() {
        other = root.MakeDir("other");
        WriteTables("a.img", {"A"});
        WriteTables("b.img", {"B"});
        Write("notes.txt", "text");
        root.Write("other/o.img", "o");
        // Directory sends the window to `other` although Open starts it in root, and Mask keeps
        // notes.txt out of the file list.
        settings.Write("CONFIG.INI", "[Path]\r\nDirectory=" + other + "\r\nMask=*.img\r\n");
        return Open(root.Path());
    }

    // Drops the file or folder at `path` on the window, as a file manager does.
    static void Drop(TForm1& form, const std::string& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        Drop(form, mime);
    }

    // Drops what a file manager would write as `uriList`.
    static void DropUriList(TForm1& form, const std::string& uriList) {
        QMimeData mime;
        // The raw text/uri-list data is set directly, so the test chooses every escape rather than
        // QUrl.
        mime.setData("text/uri-list", QByteArray::fromStdString(uriList));
        Drop(form, mime);
    }

    static void Drop(TForm1& form, const QMimeData& mime) {
        // Both events go synchronously to the window's widget at its centre. A drop follows only
        // an accepted enter, and ASSERT_TRUE leaves just this helper while still failing the test.
        const QPoint middle = form.Widget()->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.Widget(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        // QDropEvent takes a QPointF where QDragEnterEvent takes a QPoint.
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.Widget(), &drop);
    }

    // Empty until OpenPlaced sets it.
    std::string other;
};

TEST_F(OpenWith, FileIsPickedInItsDirectory) {
    TForm1& form = OpenPlaced();
    ASSERT_EQ(form.dlb.Directory(), other);
    ASSERT_EQ(form.Caption(), "Content of  o.img");

    // Relative to the current directory, as a shell passes it.
    Application().Dispatch([&] { form.OpenPath("data/../data/b.img"); });
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(form.flb.Directory(), data);
    EXPECT_EQ(form.flb.Items().Entries(), (std::vector<std::string>{"a.img", "b.img"}))
        << "the mask from CONFIG.INI still applies";
    // FileName joins the directory and the entry with a single '/'.
    EXPECT_EQ(form.flb.FileName(), data + "/b.img");
    EXPECT_EQ(form.Caption(), "Content of  b.img");
    EXPECT_EQ(Entries(form.lb1)[0], ByteBuilder::Name("B", 1));
    EXPECT_TRUE(errors.empty());
}

TEST_F(OpenWith, FolderIsOpenedAsIfPicked) {
    TForm1& form = OpenPlaced();
    Application().Dispatch([&] { form.OpenPath("data"); });
    EXPECT_EQ(form.dlb.Directory(), data);
    // ItemIndex -1 means nothing is selected, so the caption names no file.
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    EXPECT_EQ(form.Caption(), "Content of  ");
    EXPECT_TRUE(errors.empty());
}

TEST_F(OpenWith, FileTheListDoesNotShowIsReportedInItsDirectory) {
    TForm1& form = OpenPlaced();
    Application().Dispatch([&] { form.OpenPath("data/notes.txt"); });
    // The report uses the path as it was given, yet the directory list still moves to the file's
    // folder.
    EXPECT_EQ(errors, std::vector<std::string>{"data/notes.txt: not in the file list"});
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(form.flb.ItemIndex(), -1);
}

TEST_F(OpenWith, MissingPathIsReportedAndTheWindowStays) {
    TForm1& form = OpenPlaced();
    Application().Dispatch([&] { form.OpenPath("data/gone.img"); });
    // The reason is the system's error text, and both lists keep their earlier directory and file.
    EXPECT_EQ(errors, std::vector<std::string>{"data/gone.img: No such file or directory"});
    EXPECT_EQ(form.dlb.Directory(), other);
    EXPECT_EQ(form.flb.FileName(), other + "/o.img");
}

// A name's bytes come through the URL's escapes, whatever they are; a NUL byte cannot be in
// a path, so a URL that holds one is refused, naming it, and nothing moves or is saved.
TEST_F(OpenWith, DroppedUrlIsDecodedToItsBytesAndOneHoldingANulIsRefused) {
    TForm1& form = OpenPlaced();
    // The name holds a space and bytes that are not valid UTF-8; each is escaped in the URL and
    // must decode back to the same bytes.
    Write("caf\xc3\xa9 \xff.img", "x");
    DropUriList(form, "file://" + data + "/caf%C3%A9%20%FF.img\r\n");
    EXPECT_EQ(form.flb.FileName(), data + "/caf\xc3\xa9 \xff.img");
    EXPECT_TRUE(errors.empty());

    // The window returns to other/o.img, so the refused drops can be seen leaving it unchanged.
    Application().Dispatch([&] { form.OpenPath(other + "/o.img"); });
    // One NUL escape sits in the directory part and one ends the file name; both must be refused.
    for (const std::string& url : {"file://" + data + "%00/b.img", "file://" + data + "/b%00"}) {
        SCOPED_TRACE(url);
        errors.clear();
        DropUriList(form, url + "\r\n");
        // The report quotes the URL as dropped, with its escapes intact.
        EXPECT_EQ(errors, std::vector<std::string>{url + ": a path cannot hold a NUL byte"});
        EXPECT_EQ(form.dlb.Directory(), other);
        EXPECT_EQ(form.flb.FileName(), other + "/o.img");
    }
    // The settings file is read after Close; it must hold no NUL and still name `other`.
    form.Close();
    const std::string saved = ReadFileBytes(settings / "CONFIG.INI");
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    EXPECT_NE(saved.find("Directory=" + other + "\r\n"), std::string::npos) << saved;
}

TEST_F(OpenWith, DroppedFileOrFolderOpensTheSameWay) {
    TForm1& form = OpenPlaced();
    // A dropped file is selected as OpenPath would select it. A dropped folder is opened with no
    // file selected.
    Drop(form, data + "/b.img");
    EXPECT_EQ(form.flb.FileName(), data + "/b.img");
    EXPECT_EQ(form.Caption(), "Content of  b.img");

    Drop(form, other);
    EXPECT_EQ(form.dlb.Directory(), other);
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
