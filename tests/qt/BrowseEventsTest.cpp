// The browse controls' events. A drive selector, directory list and file list are linked as
// the main window links them; each row sets a property or acts as a user would, and tells
// which handlers run in which order and where the panel ends: drive, directory, the file
// list's entries and its selection.
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <ostream>

#include "ExpectError.h"
#include "PlatformFixture.h"
#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/qt/FileControls.h"

namespace nametables::testing {
namespace {

// The main window's browse panel, with each handler recording that it ran.
class BrowseForm : public TForm {
public:
    // Each control is built on this form under its name. The handlers link them: a drive change
    // moves the directory list to that drive, and a directory change moves the file list to the
    // directory list's directory. Each handler logs its name first, so the log shows the order
    // even when a later step raises. The initializer list follows the declaration order flb, dlb,
    // dcb, which is the order of construction.
    explicit BrowseForm(std::vector<std::string>& log)
        : flb(*this, "flb", {392, 184, 145, 265}),
          dlb(*this, "dlb", {392, 48, 145, 129}),
          dcb(*this, "dcb", {392, 24, 145, 19}),
          log_(log) {
        SetClientSize(547, 488);
        dcb.OnChange = [this] {
            log_.push_back("dcbChange");
            dlb.SetDrive(dcb.Drive());
        };
        dlb.OnChange = [this] {
            log_.push_back("dlbChange");
            flb.SetDirectory(dlb.Directory());
        };
        flb.OnChange = [this] {
            log_.push_back("flbChange");
            // Taken at the moment of the event, so the test can check that the selection was
            // already in place when flbChange ran.
            selectionsSeen.push_back(flb.FileName());
        };
    }

    TFileListBox flb;
    TDirectoryListBox dlb;
    TDriveComboBox dcb;
    std::vector<std::string> selectionsSeen;  // FileName as each flbChange found it

private:
    // The fixture's log, held by reference; it must outlive the form.
    std::vector<std::string>& log_;
};

// Casts the control's widget to an item view without a check; it is used here only for flb and
// dlb.
QAbstractItemView& ViewOf(TControl& control) {
    return *static_cast<QAbstractItemView*>(control.Widget());
}

// What a step of a row works on. Paths in the rows start with "~" for the test's root.
struct Panel {
    BrowseForm& form;
    std::string root;

    std::string At(const std::string& path) const {
        // Only a leading "~" is replaced: with root /r, "~/home" becomes "/r/home" and "~" becomes
        // "/r", while "/", "sub" or "" stay as given.
        return !path.empty() && path.front() == '~' ? root + path.substr(1) : path;
    }

    // The directory list's line that shows the directory `path` (by its last component).
    int LineOf(const std::string& path) const {
        // A line shows the last component of its directory, or "/" for the root; the first row
        // whose text matches is taken, and a missing one fails the test and gives −1.
        const std::string full = At(path);
        const QString text = QString::fromStdString(full == "/" ? full : FileNamePart(full));
        const QAbstractItemModel& model = *ViewOf(form.dlb).model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == text) return row;
        }
        ADD_FAILURE() << "no line for " << full;
        return -1;
    }
};

using Step = std::function<void(Panel&)>;

// Setters run as the window's handlers run them: inside a handler, where an error goes on
// to the error report.
void AsHandler(const std::function<void()>& handler) { Application().Dispatch(handler); }

Step SetFileDirectory(std::string path) {
    // The path is resolved against the root only when the step runs, inside the dispatched
    // handler; the other setters below work the same way.
    return [path](Panel& p) { AsHandler([&] { p.form.flb.SetDirectory(p.At(path)); }); };
}
Step SetMask(std::string mask) {
    return [mask](Panel& p) { AsHandler([&] { p.form.flb.SetMask(mask); }); };
}
Step SetItemIndex(int index) {
    return [index](Panel& p) { AsHandler([&] { p.form.flb.SetItemIndex(index); }); };
}
Step SetDrive(std::string drive) {
    // Drives go through At as well, so "~/usb" names the usb mount point under the root.
    return [drive](Panel& p) { AsHandler([&] { p.form.dcb.SetDrive(p.At(drive)); }); };
}
Step SetDirectory(std::string path) {
    return [path](Panel& p) { AsHandler([&] { p.form.dlb.SetDirectory(p.At(path)); }); };
}

// A user's actions, sent to the widgets as input events from outside any handler.
Step ClickFile(int row) {
    // A mouse click on a row of the file list's view, sent from outside any handler.
    return [row](Panel& p) { ClickRow(ViewOf(p.form.flb), row); };
}
Step ClickLine(std::string path) {
    return [path](Panel& p) { ClickRow(ViewOf(p.form.dlb), p.LineOf(path)); };
}
Step DoubleClickLine(std::string path) {
    return [path](Panel& p) {
        QAbstractItemView& view = ViewOf(p.form.dlb);
        const QPoint at = RowCenter(view, p.LineOf(path));
        // A plain click comes before the double click at the same point, as it does when a user
        // double-clicks.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
}
Step PressEnterInDirectoryList() {
    // Return goes to the view itself and acts on its current line, which a before step can set
    // with a click.
    return [](Panel& p) { QTest::keyClick(&ViewOf(p.form.dlb), Qt::Key_Return); };
}
Step ChooseNextDrive() {
    // Down on the selector picks the drive after the current one; the drives are fed in the order
    // "/", disk, usb, so from "/" it picks ~/disk.
    return [](Panel& p) { QTest::keyClick(p.form.dcb.Widget(), Qt::Key_Down); };
}

// Something else removes a directory (nothing watches the disk).
Step RemoveDirectory(std::string path) {
    return [path](Panel& p) { std::filesystem::remove_all(p.At(path)); };
}

Step Steps(std::vector<Step> steps) {
    return [steps](Panel& p) {
        // Runs the steps in order on the same panel; the steps are copied into the returned
        // function.
        for (const Step& step : steps) step(p);
    };
}

struct Row {
    // Becomes the test's suffix and is what PrintTo shows.
    const char* name = "";
    Step before{};  // brings the panel to where the row starts; its events are not counted
    Step action{};
    std::vector<std::string> events{};  // the handlers that ran, in order
    std::string drive{};
    std::string directory{};           // the directory list's
    std::vector<std::string> files{};  // the file list's entries
    // −1 for no selection, as ItemIndex gives it.
    int itemIndex = -1;
    std::string error{};              // the one message reported; "" for none
    std::string fileListDirectory{};  // "" when it is the directory list's
    std::string markedLine{};         // the directory list's marked line; "" for its directory
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The handlers a change fires from the drive selector down, and from the directory list down.
const std::vector<std::string> Changes3{"dcbChange", "dlbChange", "flbChange"};
const std::vector<std::string> Changes2{"dlbChange", "flbChange"};
// The mask "*.*" lists home's three files sorted, although they were written in another order;
// .hidden.img and the directories sub and link are not among them.
const std::vector<std::string> HomeFiles{"a.img", "b.img", "c.txt"};

// The layout under the root: the process starts in home; usb and disk are fed as drives
// beside "/"; usb2 is a plain directory whose name starts with a drive's; home/link is a
// link to usb/deep.
std::vector<Row> Rows() {
    // Each row starts from the fixture's panel on drive "/" in ~/home. As a worked trace,
    // "sub/.././../usb2/" from ~/home is taken lexically as ~/home/sub, back to ~/home, then ~,
    // then ~/usb2. A drive remembers the last directory visited on it. A directory set on another
    // drive moves the selector without dcbChange, and ~/usb2 is not on ~/usb because a mount point
    // matches whole components only.
    return {
        // The file list.
        {.name = "FileDirectorySetToTheSameKeepsTheSelection",
         .before = SetItemIndex(1),
         .action = SetFileDirectory("~/home/"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "FileDirectorySetToAnotherRereadsAndSelectsNothing",
         .before = SetItemIndex(1),
         .action = SetFileDirectory("~/home/sub"),
         .events = {"flbChange"},
         .drive = "/",
         .directory = "~/home",
         .files = {"x.img"},
         .fileListDirectory = "~/home/sub"},
        {.name = "FileDirectorySetToAMissingOneChangesNothing",
         .before = SetItemIndex(1),
         .action = SetFileDirectory("~/home/missing"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1,
         .error = "~/home/missing: No such file or directory"},
        {.name = "MaskSetToTheSameKeepsTheSelection",
         .before = SetItemIndex(1),
         .action = SetMask("*.*"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "MaskSetToAnotherRereadsAndSelectsNothing",
         .before = SetItemIndex(2),
         .action = SetMask("*.img"),
         .events = {"flbChange"},
         .drive = "/",
         .directory = "~/home",
         .files = {"a.img", "b.img"}},
        {.name = "ItemIndexInRangeSelectsWithoutEvent",
         .before = {},
         .action = SetItemIndex(2),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 2},
        {.name = "ItemIndexPastTheEndSelectsNothing",
         .before = SetItemIndex(1),
         .action = SetItemIndex(3),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles},
        {.name = "ItemIndexMinusOneSelectsNothing",
         .before = SetItemIndex(1),
         .action = SetItemIndex(-1),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles},
        {.name = "UserClickOnAFileFiresTheChange",
         .before = SetItemIndex(0),
         .action = ClickFile(1),
         .events = {"flbChange"},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "UserClickOnTheSelectedFileDoesNothing",
         .before = ClickFile(1),
         .action = ClickFile(1),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "UserClickOnTheFileItemIndexSelectedDoesNothing",
         .before = SetItemIndex(2),
         .action = ClickFile(2),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 2},

        // The drive selector.
        {.name = "DriveSetToTheCurrentOneDoesNothing",
         .before = SetItemIndex(1),
         .action = SetDrive("/"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "DriveSetToAnotherMovesToItsMountPoint",
         .before = SetItemIndex(1),
         .action = SetDrive("~/usb"),
         .events = Changes3,
         .drive = "~/usb",
         .directory = "~/usb",
         .files = {"u.img"}},
        {.name = "DriveSetWithATrailingSlash",
         .before = {},
         .action = SetDrive("~/usb/"),
         .events = Changes3,
         .drive = "~/usb",
         .directory = "~/usb",
         .files = {"u.img"}},
        {.name = "DriveSetBackToTheProcessDriveFindsTheStartDirectory",
         .before = SetDrive("~/usb"),
         .action = SetDrive("/"),
         .events = Changes3,
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles},
        {.name = "DriveSetBackFindsTheLastDirectoryVisitedThere",
         .before = Steps({SetDirectory("~/usb/deep"), SetDrive("/")}),
         .action = SetDrive("~/usb"),
         .events = Changes3,
         .drive = "~/usb",
         .directory = "~/usb/deep",
         .files = {"d.img"}},
        {.name = "DriveSetBackToTheProcessDriveFindsTheLastDirectoryVisitedThere",
         .before = Steps({SetDirectory("~/home/sub"), SetDrive("~/usb")}),
         .action = SetDrive("/"),
         .events = Changes3,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
        {.name = "DriveSetBackAfterItsLastDirectoryWentMovesToItsMountPoint",
         .before =
             Steps({SetDirectory("~/usb/deep"), SetDrive("/"), RemoveDirectory("~/usb/deep")}),
         .action = SetDrive("~/usb"),
         .events = Changes3,
         .drive = "~/usb",
         .directory = "~/usb",
         .files = {"u.img"}},
        {.name = "DriveSetToADirectoryThatIsNoDriveIsAnError",
         .before = SetItemIndex(1),
         .action = SetDrive("~/home"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1,
         .error = "~/home: not a drive"},
        {.name = "DriveSetToAMissingPathIsAnError",
         .before = {},
         .action = SetDrive("~/nowhere"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .error = "~/nowhere: not a drive"},
        {.name = "UserChoosingADriveFiresTheChanges",
         .before = {},
         .action = ChooseNextDrive(),
         .events = Changes3,
         .drive = "~/disk",
         .directory = "~/disk",
         .files = {"k.img"}},

        // The directory list.
        {.name = "DirectorySetToEmptyDoesNothing",
         .before = SetItemIndex(1),
         .action = SetDirectory(""),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "DirectorySetToTheSameDoesNothing",
         .before = SetItemIndex(1),
         .action = SetDirectory("."),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "DirectorySetToASubdirectory",
         .before = SetItemIndex(1),
         .action = SetDirectory("~/home/sub"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
        {.name = "DirectorySetRelativeToTheCurrentOne",
         .before = {},
         .action = SetDirectory("sub"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
        {.name = "DirectorySetRelativeUpwardsIsCleaned",
         .before = {},
         .action = SetDirectory("sub/.././../usb2/"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/usb2",
         .files = {"w.img"}},
        {.name = "DirectoryThroughALinkKeepsTheLinkAndItsDrive",
         .before = {},
         .action = SetDirectory("link"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/link",
         .files = {"d.img"}},
        {.name = "DirectoryUpFromALinkIsCleanedLexically",
         .before = SetDirectory("link"),
         .action = SetDirectory(".."),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles},
        {.name = "DirectorySetToAMissingOneIsAnErrorAndStays",
         .before = SetItemIndex(1),
         .action = SetDirectory("~/home/missing"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1,
         .error = "~/home/missing: No such file or directory"},
        {.name = "DirectorySetRelativeToAMissingOneNamesItsFullPath",
         .before = {},
         .action = SetDirectory("missing"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .error = "~/home/missing: No such file or directory"},
        {.name = "DirectorySetToAFileIsAnError",
         .before = {},
         .action = SetDirectory("~/home/a.img"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .error = "~/home/a.img: Not a directory"},
        {.name = "DirectoryOnAnotherDriveShowsItWithoutItsChange",
         .before = {},
         .action = SetDirectory("~/usb/deep"),
         .events = Changes2,
         .drive = "~/usb",
         .directory = "~/usb/deep",
         .files = {"d.img"}},
        {.name = "DirectoryBackOnTheProcessDriveShowsItWithoutItsChange",
         .before = SetDrive("~/usb"),
         .action = SetDirectory("~/home/sub"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
        {.name = "DirectoryBesideAMountPointWithALongerNameIsNotOnIt",
         .before = SetDrive("~/usb"),
         .action = SetDirectory("~/usb2"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/usb2",
         .files = {"w.img"}},
        {.name = "UserDoubleClickOnASubdirectoryMovesThere",
         .before = {},
         .action = DoubleClickLine("~/home/sub"),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
        {.name = "UserDoubleClickOnAPathLineMovesUp",
         .before = {},
         .action = DoubleClickLine("~"),
         .events = Changes2,
         .drive = "/",
         .directory = "~",
         .files = {}},
        {.name = "UserDoubleClickOnTheCurrentDirectoryDoesNothing",
         .before = SetItemIndex(1),
         .action = DoubleClickLine("~/home"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1},
        {.name = "UserDoubleClickOntoAnotherDriveShowsItWithoutItsChange",
         .before = SetDirectory("~"),
         .action = DoubleClickLine("~/usb"),
         .events = Changes2,
         .drive = "~/usb",
         .directory = "~/usb",
         .files = {"u.img"}},
        {.name = "UserSingleClickOnALineDoesNotMove",
         .before = {},
         .action = ClickLine("~/home/sub"),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .markedLine = "~/home/sub"},
        // The link's target is gone: entering it fails as a directory without permission does.
        {.name = "UserDoubleClickOnALineThatCannotBeEnteredMarksTheCurrentDirectory",
         .before = SetItemIndex(1),
         .action = Steps({RemoveDirectory("~/usb/deep"), DoubleClickLine("~/home/link")}),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .itemIndex = 1,
         .error = "~/home/link: No such file or directory"},
        {.name = "UserEnterOnALineThatCannotBeEnteredMarksTheCurrentDirectory",
         .before = Steps({RemoveDirectory("~/usb/deep"), ClickLine("~/home/link")}),
         .action = PressEnterInDirectoryList(),
         .events = {},
         .drive = "/",
         .directory = "~/home",
         .files = HomeFiles,
         .error = "~/home/link: No such file or directory"},
        {.name = "UserEnterOnASubdirectoryLineMovesThere",
         .before = ClickLine("~/home/sub"),
         .action = PressEnterInDirectoryList(),
         .events = Changes2,
         .drive = "/",
         .directory = "~/home/sub",
         .files = {"x.img"}},
    };
}

// Builds a fresh tree under the root for each test, and a panel started in ~/home with the drives
// "/", ~/disk and ~/usb.
class BrowseTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root.MakeDir("home/sub");
        for (const char* name :
             {"home/b.img", "home/a.img", "home/c.txt", "home/.hidden.img", "home/sub/x.img",
              "usb/u.img", "usb/deep/d.img", "usb2/w.img", "disk/k.img"}) {
            const std::string path = root / name;
            // Each file's directory is made before the file is written, which creates usb,
            // usb/deep, usb2 and disk.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            root.Write(name, "data");
        }
        // The relative target is read from home, so the link leads to root/usb/deep while the
        // panel shows it as ~/home/link, a directory on drive "/".
        std::filesystem::create_directory_symlink("../usb/deep", root / "home/link");
        // Set before the form is created, so the selector lists these drives from the start; "/"
        // comes first, and the start directory lies on it.
        drives = {"/", root / "disk", root / "usb"};
        // The form starts in ~/home; its creation must fire no handler, which each row checks
        // first.
        form_ = &Create<BrowseForm>(root / "home", log);
        panel_ = std::make_unique<Panel>(Panel{*form_, root.Path()});
    }

    // The lines of the directory list from "/" down to its directory.
    std::vector<std::string> PathLines() const {
        const QAbstractItemModel& model = *ViewOf(form_->dlb).model();
        std::vector<std::string> lines;
        const std::string& directory = form_->dlb.Directory();
        // A directory with n slashes shows n + 1 path lines, so /r/home gives "/", "r" and "home",
        // and "/" alone gives one; the lines after those are its subdirectories and are not read.
        const auto depth = static_cast<int>(std::count(directory.begin(), directory.end(), '/'));
        const int count = directory == "/" ? 1 : depth + 1;
        for (int row = 0; row < count && row < model.rowCount(); ++row) {
            lines.push_back(model.index(row, 0).data().toString().toStdString());
        }
        return lines;
    }

    static std::vector<std::string> ExpectedPathLines(const std::string& directory) {
        std::vector<std::string> lines{"/"};
        // Splits after the leading "/", so /r/home gives "/", "r" and "home"; it expects an
        // absolute path, which At gives for every row.
        for (std::size_t at = 1; at < directory.size();) {
            const std::size_t end = std::min(directory.find('/', at), directory.size());
            lines.push_back(directory.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // The rows selected in the directory list's view; each row of the table expects exactly one.
    std::vector<int> MarkedLines() const {
        std::vector<int> lines;
        for (const QModelIndex& index : ViewOf(form_->dlb).selectionModel()->selectedRows()) {
            lines.push_back(index.row());
        }
        return lines;
    }

    int SelectedFileRow() const {
        const QModelIndexList rows = ViewOf(form_->flb).selectionModel()->selectedRows();
        if (rows.size() > 1) ADD_FAILURE() << "more than one row selected";
        // −1 with no selection, matching ItemIndex's value for none.
        return rows.isEmpty() ? -1 : rows.front().row();
    }

    std::string At(const std::string& path) const { return panel_->At(path); }

    // The form's handlers append here; SetUp passes it to the form by reference.
    std::vector<std::string> log;  // the handlers that ran
    BrowseForm* form_ = nullptr;
    std::unique_ptr<Panel> panel_;
};

class BrowseEvents : public BrowseTest, public ::testing::WithParamInterface<Row> {};

TEST_P(BrowseEvents, HandlersAndWhereThePanelEnds) {
    const Row& row = GetParam();
    BrowseForm& form = *form_;
    // Checked before the before step runs, so creation's events cannot mix with the step's events.
    ASSERT_TRUE(log.empty()) << "the panel's creation fires nothing";
    if (row.before) row.before(*panel_);
    // The before step must report nothing; gtest builds the message only when the assertion fails,
    // which is when errors has a first entry.
    ASSERT_TRUE(errors.empty()) << errors.front();
    // From here on, only the action's handlers and selections are compared.
    log.clear();
    form.selectionsSeen.clear();

    row.action(*panel_);

    EXPECT_EQ(log, row.events);
    std::vector<std::string> expectedErrors;
    // Rows write errors with "~", which At turns into the root's path, so "~/home/missing: No such
    // file or directory" names the real directory.
    if (!row.error.empty()) expectedErrors.push_back(At(row.error));
    EXPECT_EQ(errors, expectedErrors);

    EXPECT_EQ(form.dcb.Drive(), At(row.drive));
    // The selector's shown text must agree with its Drive, not only its state.
    EXPECT_EQ(static_cast<QComboBox*>(form.dcb.Widget())->currentText().toStdString(),
              At(row.drive));
    EXPECT_EQ(form.dlb.Directory(), At(row.directory));
    EXPECT_EQ(PathLines(), ExpectedPathLines(At(row.directory)));
    // The marked line is the directory's own line unless the row names another, as after a single
    // click, which does not move the list.
    const int marked = panel_->LineOf(row.markedLine.empty() ? row.directory : row.markedLine);
    EXPECT_EQ(MarkedLines(), std::vector<int>{marked}) << "the directory list marks its line";
    // The view's current line is the marked one.
    EXPECT_EQ(ViewOf(form.dlb).currentIndex().row(), marked);

    // The file list shows the directory list's directory unless the row names another, as after a
    // setter on the file list itself.
    const std::string listed =
        At(row.fileListDirectory.empty() ? row.directory : row.fileListDirectory);
    EXPECT_EQ(form.flb.Directory(), listed);
    EXPECT_EQ(form.flb.Items().Entries(), row.files);
    EXPECT_EQ(form.flb.ItemIndex(), row.itemIndex);
    EXPECT_EQ(SelectedFileRow(), row.itemIndex) << "the list shows the selection";
    // FileName is the listed directory joined with the selected entry, or "" without a selection;
    // at() throws if a row's itemIndex goes past its files.
    const std::string fileName =
        row.itemIndex < 0 ? ""
                          : JoinPath(listed, row.files.at(static_cast<std::size_t>(row.itemIndex)));
    EXPECT_EQ(form.flb.FileName(), fileName);
    // Every flbChange saw the final FileName; in rows that reread the list this is "", since
    // nothing stays selected.
    for (const std::string& seen : form.selectionsSeen) {
        EXPECT_EQ(seen, fileName) << "flbChange ran before the selection was in place";
    }
}

// Each row is its own test, named by the row.
INSTANTIATE_TEST_SUITE_P(Rows, BrowseEvents, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& c) {
                             return std::string(c.param.name);
                         });

using BrowseErrors = BrowseTest;

// Outside any handler a setter's own error goes to its caller; the handlers it fires run
// inside the application's catch.
TEST_F(BrowseErrors, SetterCalledOutsideAnyHandlerRaisesItsOwnError) {
    BrowseForm& form = *form_;
    const std::string missing = root / "home/missing";
    // Called directly, SetDirectory raises to the caller with the path and the reason, and nothing
    // reaches errors.
    ExpectError([&] { form.dlb.SetDirectory(missing); }, missing, "No such file or directory");
    // For the directory that is no drive, only that some Error is raised is checked.
    ExpectError([&] { form.dcb.SetDrive(root / "home"); });
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(errors.empty());
    // Neither failed setter moved the panel or ran a handler.
    EXPECT_EQ(form.dlb.Directory(), root / "home");
    EXPECT_EQ(form.dcb.Drive(), "/");
}

// An error in a handler fired by another handler ends both, as an exception does, and is
// reported once, by the outermost.
TEST_F(BrowseErrors, ErrorInAChainedHandlerEndsTheChainAndIsReportedOnce) {
    BrowseForm& form = *form_;
    // Replaces the form's handler with one that logs again after moving the file list, so a
    // missing "dlbChange went on" shows that the throw ended it.
    form.dlb.OnChange = [&] {
        log.push_back("dlbChange");
        form.flb.SetDirectory(form.dlb.Directory());
        log.push_back("dlbChange went on");
    };
    form.flb.OnChange = [&] {
        log.push_back("flbChange");
        // Thrown inside flb.SetDirectory, which dlb's handler called.
        throw Error(form.flb.Directory(), "broken");
    };

    // The error is reported once and is not raised out of SetDirectory, both when the outer setter
    // is called directly and when it runs inside a dispatched handler.
    for (const bool insideAHandler : {false, true}) {
        SCOPED_TRACE(insideAHandler ? "inside a handler" : "outside any handler");
        log.clear();
        errors.clear();
        // Different targets keep each pass a real change: the first moves from ~/home to
        // ~/home/sub, and the second from there to ~/usb2.
        const std::string target = root / (insideAHandler ? "usb2" : "home/sub");
        if (insideAHandler) {
            AsHandler([&] { form.dlb.SetDirectory(target); });
        } else {
            form.dlb.SetDirectory(target);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"dlbChange", "flbChange"}));
        EXPECT_EQ(errors, std::vector<std::string>{target + ": broken"});
        // The moves made before the throw stay: both lists end at the target.
        EXPECT_EQ(form.dlb.Directory(), target);
        EXPECT_EQ(form.flb.Directory(), target);
    }
}

// Memory that runs out in a handler is an error like any other, told in words.
TEST_F(BrowseErrors, ExhaustedMemoryInAHandlerIsReportedInWords) {
    BrowseForm& form = *form_;
    // A bad_alloc carries no path, so the report is the words alone.
    form.flb.OnChange = [] { throw std::bad_alloc(); };
    AsHandler([&] { form.flb.SetDirectory(root / "usb2"); });
    EXPECT_EQ(errors, std::vector<std::string>{"memory exhausted"});
}

using BrowseDrives = PlatformTest;

TEST_F(BrowseDrives, ListIsReadAgainWhenTheSelectorOpens) {
    const std::string stick = root.MakeDir("stick");
    const std::string home = root.MakeDir("home");
    // Shared between the test and the factory, so later readings of the volumes see the test's
    // pushes and pops.
    auto mounted = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"/"});
    Application().SetVolumeFactory(
        [mounted] { return std::make_unique<ChangingVolumes>(mounted); });
    std::vector<std::string> log;
    BrowseForm& form = Create<BrowseForm>(home, log);
    auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());
    // Only "/" is mounted when the form is made.
    ASSERT_EQ(combo.count(), 1);

    mounted->push_back(stick);
    // Opening the popup reads the list again, so the stick added after creation appears; closing
    // it picks nothing.
    combo.showPopup();
    combo.hidePopup();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1).toStdString(), stick);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(log.empty()) << "reading the list changes no drive";

    // Gone again: setting it is an error, and the panel stays.
    mounted->pop_back();
    // The stick is gone from the list again, so SetDrive refuses it before any handler runs.
    Application().Dispatch([&] { form.dcb.SetDrive(stick); });
    EXPECT_EQ(errors, std::vector<std::string>{stick + ": not a drive"});
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(form.dlb.Directory(), home);
    EXPECT_TRUE(log.empty());
}

TEST_F(BrowseDrives, DriveWhoseMountPointIsGoneLeavesThePanelOnItsDrive) {
    const std::string stick = root.MakeDir("stick");
    const std::string home = root.MakeDir("home");
    auto mounted = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"/", stick});
    Application().SetVolumeFactory(
        [mounted] { return std::make_unique<ChangingVolumes>(mounted); });
    std::vector<std::string> log;
    BrowseForm& form = Create<BrowseForm>(home, log);
    // The mount point's directory is removed after the form read the list, so the stick still
    // counts as a drive.
    std::filesystem::remove(stick);

    // The selector takes the stick and fires dcbChange, but the directory list cannot go there;
    // the selector then returns to "/", both in Drive and in its shown text, and dlbChange never
    // runs.
    Application().Dispatch([&] { form.dcb.SetDrive(stick); });
    EXPECT_EQ(errors, std::vector<std::string>{stick + ": No such file or directory"});
    EXPECT_EQ(log, std::vector<std::string>{"dcbChange"});
    EXPECT_EQ(form.dlb.Directory(), home);
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(static_cast<QComboBox*>(form.dcb.Widget())->currentText().toStdString(), "/");
}

// A bind-mounted file is a mount point like any other: listed, and picking it reports why
// the panel cannot go there.
TEST_F(BrowseDrives, DriveThatIsAFileIsListedAndPickingItReportsIt) {
    const std::string file = root.Write("mounted-file", "x");
    const std::string home = root.MakeDir("home");
    // The file is fed as a drive beside "/", before the form is made.
    drives = {"/", file};
    std::vector<std::string> log;
    BrowseForm& form = Create<BrowseForm>(home, log);
    auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1).toStdString(), file);

    // Down picks the file, the next entry after "/"; dcbChange runs, the directory list refuses
    // the file with ENOTDIR's text, and the selector goes back to "/".
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(errors, std::vector<std::string>{file + ": Not a directory"});
    EXPECT_EQ(log, std::vector<std::string>{"dcbChange"});
    EXPECT_EQ(form.dlb.Directory(), home);
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(combo.currentText().toStdString(), "/");
}

}  // namespace
}  // namespace nametables::testing
