// The browse lists follow their directory: files and folders created, renamed or removed
// while they are shown appear and go without a click, without running a handler.
#include <sys/inotify.h>
#include <unistd.h>

#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <ostream>

#include "WindowFixture.h"
#include "settings/SettingsFile.h"

namespace nametables::testing {
namespace {

// Long enough for a notice to be coalesced and read; the lists follow within 200 ms.
constexpr int FollowWaitMs = 5000;

class ListsFollow : public WindowTest {
protected:
    // Opens the window in `directory` (`data` by default) and counts the handlers that run
    // from then on.
    TForm1& OpenCounting(const std::string& directory = {}) {
        TForm1& form = Open(directory.empty() ? data : directory);
        Count(form.flb.OnChange);
        Count(form.dlb.OnChange);
        Count(form.dcb.OnChange);
        return form;
    }

    static std::vector<std::string> Lines(const TControl& list) {
        const auto* view = static_cast<const QListView*>(list.Widget());
        std::vector<std::string> lines;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            lines.push_back(view->model()->index(row, 0).data().toString().toStdString());
        }
        return lines;
    }

    static bool WaitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, FollowWaitMs);
    }

    static void PressF5(TForm1& form) { QTest::keyClick(form.flb.Widget(), Qt::Key_F5); }

    std::string Settings(const std::string& key) const {
        return SettingsFile(settings / "CONFIG.INI").ReadString(key, "<missing>");
    }

    int handlersRun = 0;

private:
    void Count(std::function<void()>& handler) {
        handler = [this, inner = handler] {
            ++handlersRun;
            inner();
        };
    }
};

TEST_F(ListsFollow, CreatedRenamedAndRemovedFilesShowWithoutAHandler) {
    WriteTables("b.img", {"B"});
    WriteTables("d.img", {"D"});
    TForm1& form = OpenCounting();
    ClickRow(form.flb, 1);
    ASSERT_EQ(form.Caption(), "Content of  d.img");
    handlersRun = 0;

    // A file before the selected one: the selection follows its file.
    WriteTables("a.img", {"A"});
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 3; }));
    EXPECT_EQ(form.flb.Items().Entries(), (std::vector<std::string>{"a.img", "b.img", "d.img"}));
    EXPECT_EQ(form.flb.ItemIndex(), 2);
    EXPECT_EQ(form.flb.FileName(), data + "/d.img");

    // Another file renamed and one removed: still d.img selected.
    std::filesystem::rename(data + "/a.img", data + "/e.img");
    std::filesystem::remove(data + "/b.img");
    ASSERT_TRUE(WaitFor([&] {
        return form.flb.Items().Entries() == std::vector<std::string>{"d.img", "e.img"};
    }));
    EXPECT_EQ(form.flb.ItemIndex(), 0);

    EXPECT_EQ(handlersRun, 0);
    EXPECT_EQ(form.Caption(), "Content of  d.img");
    EXPECT_EQ(Entries(form.lb1)[0], ByteBuilder::Name("D", 1));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListsFollow, SelectedFileRenamedLeavesNothingSelectedAndTheColumnsAsTheyWere) {
    WriteTables("a.img", {"A"});
    WriteTables("b.img", {"B"});
    TForm1& form = OpenCounting();
    ASSERT_EQ(form.flb.ItemIndex(), 0);
    const std::vector<std::string> shown = Entries(form.lb1);

    std::filesystem::rename(data + "/a.img", data + "/c.img");
    ASSERT_TRUE(
        WaitFor([&] { return form.flb.Items().Count() == 2 && form.flb.Items()[1] == "c.img"; }));
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    const auto* view = static_cast<const QListView*>(form.flb.Widget());
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(handlersRun, 0);
    EXPECT_EQ(form.Caption(), "Content of  ") << "no file is named";
    EXPECT_EQ(Entries(form.lb1), shown) << "the columns keep the last file scanned";

    // What is saved is that nothing is selected.
    form.Close();
    EXPECT_EQ(Settings("FileName"), "");
    EXPECT_EQ(Settings("Directory"), data);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListsFollow, DirectoryListFollowsItsSubdirectories) {
    root.MakeDir("data/one");
    TForm1& form = OpenCounting();
    const std::vector<std::string> path = Lines(form.dlb);
    ASSERT_EQ(path.back(), "one");

    root.MakeDir("data/two");
    ASSERT_TRUE(WaitFor([&] { return Lines(form.dlb).back() == "two"; }));
    std::filesystem::remove(data + "/one");
    ASSERT_TRUE(WaitFor([&] { return Lines(form.dlb).size() == path.size(); }));
    EXPECT_EQ(Lines(form.dlb).back(), "two");

    // A link to a directory is one of its lines too.
    std::filesystem::create_directory_symlink("two", data + "/zlink");
    ASSERT_TRUE(WaitFor([&] { return Lines(form.dlb).back() == "zlink"; }));
    std::filesystem::remove(data + "/zlink");
    ASSERT_TRUE(WaitFor([&] { return Lines(form.dlb).back() == "two"; }));
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(handlersRun, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListsFollow, F5ReadsAtOnce) {
    TForm1& form = OpenCounting();
    ASSERT_EQ(form.flb.Items().Count(), 0);
    WriteTables("a.img", {"A"});
    root.MakeDir("data/sub");
    PressF5(form);
    EXPECT_EQ(form.flb.Items().Entries(), std::vector<std::string>{"a.img"});
    EXPECT_EQ(Lines(form.dlb).back(), "sub");
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    EXPECT_EQ(handlersRun, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListsFollow, ShownDirectoryGoneEmptiesBothListsUntilF5Reports) {
    const std::string shown = root.MakeDir("data/shown");
    root.MakeDir("data/shown/inner");
    root.Write("data/shown/a.img", "x");
    ASSERT_EQ(::chdir(shown.c_str()), 0);
    TForm1& form = Create<TForm1>(shown, TForm1Options{});
    ASSERT_EQ(form.flb.Items().Count(), 1);
    const std::vector<std::string> path = Lines(form.dlb);

    std::filesystem::rename(shown, data + "/moved");
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return Lines(form.dlb).size() == path.size() - 1; }));
    EXPECT_EQ(Lines(form.dlb).back(), "shown") << "the path down to it stays";
    EXPECT_EQ(form.dlb.Directory(), shown);
    EXPECT_TRUE(errors.empty()) << "silently";

    PressF5(form);
    EXPECT_EQ(errors, std::vector<std::string>{shown + ": No such file or directory"});
    EXPECT_EQ(form.flb.Items().Count(), 0);

    // Moving on works as always.
    errors.clear();
    Application().Dispatch([&] { form.dlb.SetDirectory(data + "/moved"); });
    EXPECT_EQ(form.flb.Items().Entries(), std::vector<std::string>{"a.img"});
    EXPECT_TRUE(errors.empty());
}

// Counts the times a directory itself is opened, as a list opens it to read it, through an
// inotify instance of the test's own.
class DirectoryOpens {
public:
    explicit DirectoryOpens(const std::string& directory)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, directory.c_str(), IN_OPEN), 0) << directory;
    }
    ~DirectoryOpens() { ::close(fd_); }
    DirectoryOpens(const DirectoryOpens&) = delete;
    DirectoryOpens& operator=(const DirectoryOpens&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An entry opened inside names itself; the directory itself has no name.
                if (event->len == 0 && (event->mask & IN_OPEN) != 0) ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

// Both lists show the directory through one watch: a new file is read by the file list
// alone, and the directory list, whose lines it does not change, keeps its model.
TEST_F(ListsFollow, NewFileReadsTheDirectoryOnceAndLeavesTheDirectoryListAlone) {
    root.MakeDir("data/sub");
    TForm1& form = OpenCounting();
    int resets = 0;
    const QAbstractItemModel* lines = static_cast<QListView*>(form.dlb.Widget())->model();
    QObject::connect(lines, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    DirectoryOpens opens(data);

    // Each file once the one before is shown, so that a re-read due for it has run.
    for (const std::string name : {"a.img", "b.img"}) {
        WriteTables(name, {"A"});
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<std::string>& files = form.flb.Items().Entries();
            return !files.empty() && files.back() == name;
        }));
    }
    EXPECT_EQ(opens.Count(), 2) << "one read of the directory for each new file";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(Lines(form.dlb).back(), "sub");

    // Read again with nothing changed: the directory list's lines stay as they are.
    PressF5(form);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(handlersRun, 0);
    EXPECT_TRUE(errors.empty());
}

// How the shown directory goes, and whether a file takes its place before it is made again.
struct GoneCase {
    const char* name;
    std::function<void(const std::string& shown)> takeAway;
    bool fileInItsPlace = false;
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class ShownDirectoryComesBack : public ListsFollow,
                                public ::testing::WithParamInterface<GoneCase> {};

// Each step is taken after the lists have followed the one before, long after a re-read was
// due: the directory found gone leaves the path down to it, and is shown again when a
// directory is made in its place.
TEST_P(ShownDirectoryComesBack, ListsShowItAgainWithoutAHandler) {
    const GoneCase& c = GetParam();
    const std::string shown = root.MakeDir("data/shown");
    root.MakeDir("data/shown/inner");
    WriteTables("shown/a.img", {"A"});
    TForm1& form = OpenCounting(shown);
    ASSERT_EQ(form.Caption(), "Content of  a.img");
    const std::vector<std::string> columns = Entries(form.lb1);
    const std::size_t pathLines = Lines(form.dlb).size() - 1;  // all but "inner"

    c.takeAway(shown);
    ASSERT_TRUE(WaitFor(
        [&] { return form.flb.Items().Count() == 0 && Lines(form.dlb).size() == pathLines; }));
    EXPECT_EQ(form.Caption(), "Content of  ") << "nothing is selected: no file is named";
    EXPECT_EQ(Entries(form.lb1), columns) << "the columns keep the last file scanned";

    if (c.fileInItsPlace) {
        root.Write("data/shown", "not a directory");
        PressF5(form);
        EXPECT_EQ(errors, std::vector<std::string>{shown + ": Not a directory"});
        EXPECT_EQ(form.flb.Items().Count(), 0);
        EXPECT_EQ(Lines(form.dlb).size(), pathLines) << "a file keeps it gone";
        errors.clear();
        std::filesystem::remove(shown);
    }

    root.MakeDir("data/shown");
    WriteTables("shown/b.img", {"B"});
    root.MakeDir("data/shown/sub");
    ASSERT_TRUE(WaitFor([&] {
        return form.flb.Items().Entries() == std::vector<std::string>{"b.img"} &&
               Lines(form.dlb).back() == "sub";
    }));
    EXPECT_EQ(form.dlb.Directory(), shown);
    EXPECT_EQ(form.flb.Directory(), shown);
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    EXPECT_EQ(form.Caption(), "Content of  ");
    EXPECT_EQ(Entries(form.lb1), columns);

    // It is followed as before.
    WriteTables("shown/c.img", {"C"});
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 2; }));
    EXPECT_EQ(handlersRun, 0);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownDirectoryComesBack,
    ::testing::Values(
        GoneCase{"RemovedAndMadeAgain",
                 [](const std::string& shown) { std::filesystem::remove_all(shown); }},
        GoneCase{"MovedAwayAndMadeAgain",
                 [](const std::string& shown) { std::filesystem::rename(shown, shown + "-away"); }},
        GoneCase{"ReplacedByAFileThenMadeAgain",
                 [](const std::string& shown) { std::filesystem::remove_all(shown); }, true}),
    [](const ::testing::TestParamInfo<GoneCase>& c) { return std::string(c.param.name); });

// The export walks the file list: when that list is not of the directory there, it says so
// and leaves LIST.TXT as it is. Each click comes before the lists have followed the change.
TEST_F(ListsFollow, ExportOfADirectoryThatHasGoneIsRefusedNamingIt) {
    const std::string shown = root.MakeDir("data/shown");
    WriteTables("shown/a.img", {"A"});
    TForm1& form = OpenCounting(shown);
    handlersRun = 0;
    const std::string listing = shown + "/LIST.TXT";

    std::filesystem::rename(shown, data + "/away");
    Click(form.Button2);
    EXPECT_EQ(errors, std::vector<std::string>{shown + ": No such file or directory"});
    EXPECT_FALSE(std::filesystem::exists(data + "/away/LIST.TXT"));

    errors.clear();
    root.Write("data/shown", "not a directory");
    Click(form.Button2);
    EXPECT_EQ(errors, std::vector<std::string>{shown + ": Not a directory"});
    EXPECT_EQ(ReadFileBytes(shown), "not a directory");

    // Found gone, then made again: the empty list is not its listing.
    errors.clear();
    std::filesystem::remove(shown);
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 0; }));
    root.MakeDir("data/shown");
    WriteTables("shown/b.img", {"B"});
    Click(form.Button2);
    EXPECT_EQ(errors,
              std::vector<std::string>{shown + ": could not be read when the list was last read"});
    EXPECT_FALSE(std::filesystem::exists(listing));

    // Once the lists show it again, it is exported as always.
    errors.clear();
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 1; }));
    Click(form.Button2);
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(ReadFileBytes(listing).find("Content of  b.img"), std::string::npos);
    EXPECT_EQ(handlersRun, 0);
}

TEST_F(ListsFollow, DriveListFollowsMountsKeepingTheDriveUnlessItsMountGoes) {
    const std::string stick = root.MakeDir("stick");
    const std::string other = root.MakeDir("other");
    auto mounted = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"/", stick});
    Application().SetVolumeFactory(
        [mounted] { return std::make_unique<ChangingVolumes>(mounted); });
    ASSERT_EQ(::chdir(stick.c_str()), 0);
    TForm1& form = OpenCounting();
    Application().Dispatch([&] { form.dlb.SetDirectory(stick); });
    handlersRun = 0;
    ASSERT_EQ(form.dcb.Drive(), stick);
    const auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());

    // A drive mounted: listed, the selection stays.
    mounted->push_back(other);
    PressF5(form);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(form.dcb.Drive(), stick);
    EXPECT_EQ(combo.currentText().toStdString(), stick);

    // The shown directory's mount gone: the drive that now holds it.
    mounted->erase(mounted->begin() + 1);
    PressF5(form);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(form.dcb.Drive(), "/");
    EXPECT_EQ(combo.currentText().toStdString(), "/");
    EXPECT_EQ(form.dlb.Directory(), stick);
    EXPECT_EQ(handlersRun, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListsFollow, ChangeDuringAnExportWaitsForItsEnd) {
    WriteTables("b.img", {"B"});
    WriteTables("c.img", {"C"});
    TForm1& form = OpenCounting();
    // Every file of the walk lets events through.
    int reads = 0;
    form.SetExportClock(
        [&reads] { return std::chrono::steady_clock::time_point(std::chrono::seconds(++reads)); });
    std::vector<std::vector<std::string>> listsDuringTheWalk;
    bool created = false;
    QObject owner;
    std::function<void()> watchTheWalk = [&] {
        if (Application().InHandler()) {
            if (!created) {
                WriteTables("a.img", {"A"});
                created = true;
                QTest::qWait(3 * 200);  // long past the time a re-read is due
            }
            listsDuringTheWalk.push_back(form.flb.Items().Entries());
        }
        if (listsDuringTheWalk.size() < 2) QTimer::singleShot(0, &owner, watchTheWalk);
    };
    QTimer::singleShot(0, &owner, watchTheWalk);

    Click(form.Button2);
    ASSERT_TRUE(created);
    for (const auto& list : listsDuringTheWalk) {
        EXPECT_EQ(list, (std::vector<std::string>{"b.img", "c.img"}));
    }
    const std::string listing = ReadFileBytes(data + "/LIST.TXT");
    EXPECT_NE(listing.find("Content of  c.img"), std::string::npos);
    EXPECT_EQ(listing.find("a.img"), std::string::npos);

    // Once the export has returned, the list holds the new file and the listing.
    ASSERT_TRUE(WaitFor([&] { return form.flb.Items().Count() == 4; }));
    EXPECT_EQ(form.flb.Items().Entries(),
              (std::vector<std::string>{"a.img", "b.img", "c.img", "LIST.TXT"}));
    EXPECT_EQ(form.flb.FileName(), data + "/c.img") << "the walk's last file stays selected";
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
