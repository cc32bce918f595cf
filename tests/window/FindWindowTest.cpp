// The Find window: searching the catalogue as the user types, opening what it finds in the
// main window, adding a folder with progress and Cancel.
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "../catalogue/FakeVolumes.h"
#include "ArchiveBytes.h"
#include "FakeCatalogue.h"
#include "WindowFixture.h"
#include "catalogue/AddWalk.h"
#include "catalogue/CatalogueFile.h"
#include "settings/WindowState.h"
#include "window/FileCatalogue.h"
#include "window/FindWindow.h"

namespace nametables::testing {
namespace {

using Cells = std::vector<std::string>;

// How long a test waits for a search or an add to end before it fails.
constexpr int WaitMs = 10000;

// Where the add's thread waits for the test: Arrive holds it until the test opens the gate.
class Gate {
public:
    void Arrive() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool AwaitArrival() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return arrived_; });
    }
    void Open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    ~Gate() { Open(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

class Finding : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        shared = std::make_shared<FakeCatalogue::Shared>();
    }

    TForm1& OpenFinding(const std::string& directory) {
        TForm1Options options;
        options.settingsPath = settings.Path() + "/CONFIG.INI";
        options.findStatePath = StatePath();
        options.openCatalogue = [this]() -> std::unique_ptr<NameCatalogue> {
            ++cataloguesOpened;
            if (makeCatalogue) return makeCatalogue();
            return std::make_unique<FakeCatalogue>(shared);
        };
        return Create<TForm1>(directory, options);
    }

    std::string StatePath() const { return state.Path() + "/nametables/find-window.ini"; }

    // Records the file's tables in the catalogue, as an add would.
    void Catalogue(const std::string& path) {
        FakeCatalogue(shared).Record(path, ScanContents(path));
    }

    static FindWindowView& View(TForm1& form) { return form.Finder()->View(); }
    template <class Widget>
    static Widget& Child(TForm1& form, const char* name) {
        auto* child = View(form).Widget()->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }

    // Ctrl+F in the main window, wherever its focus is.
    static void PressFind(TForm1& form) {
        // A shortcut acts in the window that has the focus.
        Activate(form.Widget());
        QTest::keyClick(form.flb.Widget(), Qt::Key_F, Qt::ControlModifier);
    }

    // Opens the Find window and types `text` into its field as a user would, then waits for
    // the answer to the whole text.
    static void Find(TForm1& form, const std::string& text) {
        if (!form.Finder() || !View(form).Visible()) PressFind(form);
        ASSERT_NE(form.Finder(), nullptr);
        Activate(View(form).Widget());
        auto& field = Child<QLineEdit>(form, "findText");
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, QString::fromStdString(text));
        WaitForAnswer(form);
    }
    // Gives the window the focus, as a user's click on it does.
    static void Activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static void WaitForAnswer(TForm1& form) {
        ASSERT_NE(form.Finder(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Finder()->Searching(); }, WaitMs));
    }

    // The results as the table draws them, one row of five cells each.
    static std::vector<Cells> Results(TForm1& form) {
        const QAbstractItemModel& model = *Child<QTableView>(form, "findResults").model();
        std::vector<Cells> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            Cells cells;
            for (int column = 0; column < model.columnCount(); ++column) {
                cells.push_back(model.index(row, column).data().toString().toStdString());
            }
            rows.push_back(cells);
        }
        return rows;
    }

    // What the window shows of a file: its caption, columns and the selected names.
    struct Shown {
        std::string caption;
        std::string file;
        std::vector<std::string> firstColumn;
        std::vector<int> selected;
        bool operator==(const Shown&) const = default;
    };
    static Shown ShownOf(const TForm1& form) {
        return {form.Caption(),
                form.flb.FileName(),
                form.lb1.Items().Entries(),
                {form.lb1.ItemIndex(), form.lb2.ItemIndex(), form.lb3.ItemIndex(),
                 form.lb4.ItemIndex()}};
    }

    TempDir state;
    std::shared_ptr<FakeCatalogue::Shared> shared;
    // Makes the catalogue the window opens instead of the one kept in memory.
    std::function<std::unique_ptr<NameCatalogue>()> makeCatalogue;
    int cataloguesOpened = 0;
};

TEST_F(Finding, CatalogueIsOpenedWithTheWindowAndCtrlFRaisesTheSameOne) {
    TForm1& form = OpenFinding(data);
    EXPECT_EQ(form.Finder(), nullptr);
    EXPECT_EQ(cataloguesOpened, 0);  // the program's start does not open it

    PressFind(form);
    ASSERT_NE(form.Finder(), nullptr);
    FindWindow* first = form.Finder();
    EXPECT_TRUE(View(form).Visible());
    EXPECT_TRUE(form.Visible());  // not modal: the main window is there beside it
    EXPECT_EQ(cataloguesOpened, 1);
    WaitForAnswer(form);
    EXPECT_EQ(View(form).Status(), FindWindow::EmptyCatalogueText);

    View(form).Close();
    PressFind(form);
    EXPECT_EQ(form.Finder(), first);
    EXPECT_TRUE(View(form).Visible());
    EXPECT_EQ(cataloguesOpened, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, TypingFillsTheResultsInTheCataloguesOrder) {
    Catalogue(WriteTables("b.img", {"PIANO", "ORGAN"}));
    Catalogue(WriteTables("a.img", {"BASS", "PIPES"}));
    TForm1& form = OpenFinding(data);

    Find(form, "pi");
    const std::vector<Cells> results = Results(form);
    ASSERT_EQ(results.size(), 64u);
    // By path, then table, then slot.
    EXPECT_EQ(results[0], (Cells{"PIPES-01", "B", "1", data + "/a.img", "DATA"}));
    EXPECT_EQ(results[31], (Cells{"PIPES-32", "B", "32", data + "/a.img", "DATA"}));
    EXPECT_EQ(results[32], (Cells{"PIANO-01", "A", "1", data + "/b.img", "DATA"}));
    EXPECT_EQ(View(form).Status(), "64 names in 2 files");

    // Each key narrows the results; the answers of texts typed past are never shown.
    Find(form, "iano-1");
    EXPECT_EQ(Results(form).size(), 10u);
    EXPECT_EQ(Results(form)[0][0], "PIANO-10");
    EXPECT_EQ(View(form).Status(), "10 names in 1 file");

    Find(form, "xyz");
    EXPECT_TRUE(Results(form).empty());
    EXPECT_EQ(View(form).Status(), "No name matches.");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, NamesAreDrawnAsTheColumnsDrawThem) {
    ByteBuilder bytes;
    bytes.Filler(16).Delimiter();
    bytes.Text("BEL\x07<b>x");
    for (int j = 2; j <= 32; ++j) bytes.Text("        ");
    bytes.Marker();
    Catalogue(Write("odd.img", bytes.String()));
    TForm1& form = OpenFinding(data);
    Find(form, "<b>");
    ASSERT_EQ(Results(form).size(), 1u);
    EXPECT_EQ(Results(form)[0][0], "BEL\u2407<b>x");  // a control picture; never markup
    EXPECT_EQ(Child<QLabel>(form, "findStatus").textFormat(), Qt::PlainText);
}

TEST_F(Finding, CatalogueThatCannotBeReadIsOneLineOfStatus) {
    shared->failure = "nametables-catalogue: '/x/catalogue.sqlite': file is not a database";
    TForm1& form = OpenFinding(data);
    Find(form, "pi");
    EXPECT_TRUE(Results(form).empty());
    EXPECT_EQ(View(form).Status(), shared->failure);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, ResultOpensItsFileInTheMainWindowWithItsNameSelected) {
    const std::string a = WriteTables("a.img", {"ALPHA", "BRAVO"});
    const std::string b = WriteTables("b.img", {"CHARL", "DELTA", "TANGO"});
    Catalogue(a);
    Catalogue(b);
    TForm1& form = OpenFinding(root.Path());
    const Shown before = ShownOf(form);

    // Return in the field opens the first result.
    Find(form, "delta-05");
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(form.Caption(), form.BaseCaption + " b.img");
    EXPECT_EQ(form.flb.FileName(), b);
    EXPECT_EQ(form.lb1.Items()[0], "CHARL-01");
    EXPECT_EQ(form.lb2.Items()[4], "DELTA-05");
    EXPECT_EQ(ShownOf(form).selected, (std::vector<int>{-1, 4, -1, -1}));
    EXPECT_NE(ShownOf(form), before);
    EXPECT_EQ(form.dlb.Directory(), data);

    // Down moves into the results, Return opens the one selected.
    Find(form, "o-0");
    ASSERT_EQ(Results(form).size(), 18u);
    EXPECT_EQ(Results(form)[0][0], "BRAVO-01");
    auto& field = Child<QLineEdit>(form, "findText");
    auto& table = Child<QTableView>(form, "findResults");
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_TRUE(table.hasFocus());
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(form.flb.FileName(), a);
    EXPECT_EQ(form.lb2.ItemIndex(), 1);
    EXPECT_EQ(form.lb1.ItemIndex(), -1);

    // A double click opens the result under the pointer.
    const int tango = 9;  // BRAVO-01..09, then TANGO-01..09
    ASSERT_EQ(Results(form).size(), 18u);
    ASSERT_EQ(Results(form)[tango][0], "TANGO-01");
    // A user's double click: a click, then the second press.
    testing::ClickRow(table, tango);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, RowCenter(table, tango));
    EXPECT_EQ(form.flb.FileName(), b);
    EXPECT_EQ(form.lb3.ItemIndex(), 0);
    EXPECT_EQ(form.lb3.Items()[0], "TANGO-01");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, FileTheMaskHidesIsSaidAndTheMaskStays) {
    const std::string hidden = WriteTables("bank.dat", {"SECRT"});
    WriteTables("shown.img", {"SHOWN"});
    Catalogue(hidden);
    settings.Write("CONFIG.INI", "[Path]\r\nDirectory=" + data + "\r\nMask=*.img\r\n");
    TForm1& form = OpenFinding(root.Path());
    Find(form, "secrt-01");
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(View(form).Status(), hidden + ": hidden by the file list's mask \"*.img\"");
    EXPECT_EQ(form.flb.Mask(), "*.img");
    EXPECT_EQ(form.flb.FileName(), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, ResultOnAVolumeNotMountedIsGreyedAndOpensNothing) {
    const std::string a = WriteTables("a.img", {"ALPHA"});
    Catalogue(a);
    {
        const std::lock_guard lock(shared->mutex);
        for (CatalogueHit& found : shared->files[a]) found.volume = "DISK1";
        shared->unmounted.insert("DISK1");
    }
    TForm1& form = OpenFinding(root.Path());
    const Shown before = ShownOf(form);
    Find(form, "alpha-02");
    ASSERT_EQ(Results(form).size(), 1u);
    EXPECT_EQ(Results(form)[0][4], "not mounted: DISK1");
    const QAbstractItemModel& model = *Child<QTableView>(form, "findResults").model();
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));

    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(View(form).Status(), "Mount the volume DISK1 to open " + a + ".");
    EXPECT_EQ(ShownOf(form), before);
    EXPECT_EQ(form.dlb.Directory(), root.Path());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, CancelDuringAnAddStopsAfterTheCurrentFileWithWholeFiles) {
    for (const char* name : {"1.img", "2.img", "3.img", "4.img", "5.img"}) {
        WriteTables(name, {name});
    }
    // The add waits before its third file until the test lets it go.
    Gate atThird;
    shared->beforeFile = [&](const std::string& path) {
        if (FileNamePart(path) == "3.img") atThird.Arrive();
    };
    TForm1& form = OpenFinding(data);
    PressFind(form);
    QTest::mouseClick(&Child<QPushButton>(form, "addFolderButton"), Qt::LeftButton);
    ASSERT_TRUE(atThird.AwaitArrival());
    // The window answers while the add runs; its progress shows the files done.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Child<QProgressBar>(form, "addProgress").value() == 2; }, WaitMs));
    EXPECT_EQ(Child<QProgressBar>(form, "addProgress").maximum(), 5);
    EXPECT_TRUE(Child<QProgressBar>(form, "addProgress").isVisible());
    EXPECT_EQ(Child<QLabel>(form, "addFolder").text().toStdString(), data);
    EXPECT_FALSE(Child<QPushButton>(form, "addFolderButton").isEnabled());

    QTest::mouseClick(&Child<QPushButton>(form, "cancelAdd"), Qt::LeftButton);
    atThird.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Finder()->Adding(); }, WaitMs));
    EXPECT_FALSE(Child<QProgressBar>(form, "addProgress").isVisible());
    EXPECT_TRUE(Child<QPushButton>(form, "addFolderButton").isEnabled());

    // The file being read when Cancel came was finished; none after it was started.
    {
        const std::lock_guard lock(shared->mutex);
        std::vector<std::string> recorded;
        for (const auto& [path, names] : shared->files) {
            recorded.push_back(FileNamePart(path));
            EXPECT_EQ(names.size(), 32u) << path;
        }
        EXPECT_EQ(recorded, (std::vector<std::string>{"1.img", "2.img", "3.img"}));
    }
    EXPECT_EQ(View(form).Status().rfind("Stopped adding " + data + ": 3 files read", 0), 0u)
        << View(form).Status();

    // What was added is found.
    Find(form, "3.img-0");
    EXPECT_EQ(Results(form).size(), 9u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, AddFromTheDirectoryListAddsItsFolderWithTheMask) {
    root.MakeDir("data/sub");
    WriteTables("sub/deep.img", {"DEEP"});
    WriteTables("top.dat", {"TOP"});
    WriteTables("top.img", {"TOPIMG"});
    settings.Write("CONFIG.INI", "[Path]\r\nDirectory=" + data + "\r\nMask=*.img\r\n");
    TForm1& form = OpenFinding(root.Path());

    // The directory list's menu: Find Name... and Add Folder to Catalogue...
    auto* view = static_cast<QAbstractItemView*>(form.dlb.Widget());
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &menuEvent);
    auto* menu = view->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    QAction* add = nullptr;
    for (QAction* action : menu->actions()) {
        labels.push_back(action->text().toStdString());
        if (action->text() == "Add Folder to Catalogue...") add = action;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Find Name...", "Add Folder to Catalogue..."}));
    ASSERT_NE(add, nullptr);
    add->trigger();
    menu->close();
    ASSERT_NE(form.Finder(), nullptr);
    EXPECT_TRUE(View(form).Visible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Finder()->Adding(); }, WaitMs));

    const std::lock_guard lock(shared->mutex);
    std::vector<std::string> recorded;
    for (const auto& entry : shared->files) recorded.push_back(entry.first);
    EXPECT_EQ(recorded, (std::vector<std::string>{data + "/sub/deep.img", data + "/top.img"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, FileListMenuOffersFindName) {
    WriteTables("a.img", {"A"});
    TForm1& form = OpenFinding(data);
    auto* view = static_cast<QAbstractItemView*>(form.flb.Widget());
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &menuEvent);
    auto* menu = view->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* find = menu->actions().back();
    EXPECT_EQ(find->text().toStdString(), "Find Name...");
    find->trigger();
    menu->close();
    ASSERT_NE(form.Finder(), nullptr);
    EXPECT_TRUE(View(form).Visible());
}

// Keeps the walk of an export letting events through at every file, and runs an action
// while it shows the file at a row.
class FindingDuringExport : public Finding {
protected:
    void During(TForm1& form, int row, std::function<void()> action) {
        form.SetExportClock([this] {
            ++clockReads_;
            return std::chrono::steady_clock::time_point(std::chrono::seconds(clockReads_));
        });
        duringAction_ = std::move(action);
        Arm(form, row);
    }

private:
    void Arm(TForm1& form, int row) {
        QTimer::singleShot(0, &timerOwner_, [this, &form, row] {
            if (!duringAction_) return;
            if (form.Exporting() && form.flb.ItemIndex() == row) {
                auto action = std::move(duringAction_);
                duringAction_ = nullptr;
                action();
            } else {
                Arm(form, row);
            }
        });
    }

    int clockReads_ = 0;
    std::function<void()> duringAction_;
    QObject timerOwner_;
};

TEST_F(FindingDuringExport, TypingIsNeverHeldAndEscapeClosesWithoutStoppingTheExport) {
    for (const char* name : {"1.img", "2.img", "3.img", "4.img"}) WriteTables(name, {name});
    Catalogue(data + "/2.img");
    TForm1& form = OpenFinding(data);
    PressFind(form);
    WaitForAnswer(form);
    form.BringToFront();

    std::string typedDuring;
    bool visibleAfterEscape = true;
    During(form, 1, [&] {
        auto& field = Child<QLineEdit>(form, "findText");
        QTest::keyClicks(&field, "2.i");
        typedDuring = field.text().toStdString();
        QTest::keyClick(&field, Qt::Key_Escape);
        visibleAfterEscape = View(form).Visible();
    });
    Click(form.Button2);
    EXPECT_EQ(typedDuring, "2.i");
    EXPECT_FALSE(visibleAfterEscape);
    // The export went on to its last file.
    EXPECT_EQ(form.flb.FileName(), data + "/4.img");
    EXPECT_NE(ReadFileBytes(data + "/LIST.TXT").find("4.img"), std::string::npos);
    EXPECT_TRUE(errors.empty());
}

TEST_F(FindingDuringExport, ResultOpenedDuringAnExportOpensWhenItEnds) {
    for (const char* name : {"1.img", "2.img", "3.img", "4.img"}) WriteTables(name, {name});
    Catalogue(data + "/2.img");
    TForm1& form = OpenFinding(data);
    Find(form, "2.img-07");
    ASSERT_EQ(Results(form).size(), 1u);

    std::string statusDuring;
    std::string fileDuring;
    During(form, 2, [&] {
        QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
        statusDuring = View(form).Status();
        fileDuring = form.flb.FileName();
    });
    Click(form.Button2);
    EXPECT_EQ(statusDuring, "Opens " + data + "/2.img when the export ends.");
    EXPECT_EQ(fileDuring, data + "/3.img");
    // The listing holds every file: the open waited for the walk to end.
    EXPECT_NE(ReadFileBytes(data + "/LIST.TXT").find("4.img"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.flb.FileName() == data + "/2.img"; }, WaitMs));
    EXPECT_EQ(form.lb1.ItemIndex(), 6);
    EXPECT_EQ(View(form).Status(), "1 name in 1 file");  // the note has gone
    EXPECT_TRUE(errors.empty());
}

TEST_F(Finding, SizeIsKeptWhenTheWindowClosesAndUsedWhenItOpens) {
    {
        TForm1& form = OpenFinding(data);
        PressFind(form);
        View(form).Resize(500, 321);
        QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Escape);
        EXPECT_FALSE(View(form).Visible());
        EXPECT_EQ(ReadFileBytes(StatePath()), "[Find]\nWidth=500\nHeight=321\n");
        Application().ReleaseMainForm();
    }
    TForm1& form = OpenFinding(data);
    PressFind(form);
    EXPECT_EQ(View(form).Width(), 500);
    EXPECT_EQ(View(form).Height(), 321);
}

TEST_F(Finding, ClosingTheMainWindowClosesTheFindWindowAndStopsAnAdd) {
    for (const char* name : {"1.img", "2.img", "3.img"}) WriteTables(name, {name});
    // The add is reading its first file when the window closes: it stops after that file.
    Gate atFirst;
    shared->beforeFile = [&](const std::string& path) {
        if (FileNamePart(path) == "1.img") atFirst.Arrive();
    };
    TForm1& form = OpenFinding(data);
    PressFind(form);
    form.AddFolderClick();
    ASSERT_TRUE(atFirst.AwaitArrival());
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(View(form).Visible());
    atFirst.Open();
    Application().ReleaseMainForm();  // waits for the add
    const std::lock_guard lock(shared->mutex);
    EXPECT_EQ(shared->files.size(), 1u);
}

TEST_F(Finding, EveryControlHasAnAccessibleName) {
    TForm1& form = OpenFinding(data);
    PressFind(form);
    Activate(View(form).Widget());
    for (QWidget* widget : View(form).Widget()->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QLabel*>(widget) &&
            !qobject_cast<QProgressBar*>(widget)) {
            continue;
        }
        if (!widget->objectName().isEmpty()) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
    // Tab goes from the field to the results.
    auto& field = Child<QLineEdit>(form, "findText");
    EXPECT_TRUE(field.hasFocus());
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_TRUE(Child<QTableView>(form, "findResults").hasFocus());
}

// The catalogue nametables-catalogue keeps, in a file of the test's, on a machine the test
// describes: the folder being added lies on the volume DISK1, mounted at the test's root.
class FindingInCatalogue : public Finding {
protected:
    void SetUp() override {
        Finding::SetUp();
        machine->mounts = {MountEntry{"/", "ext4", "/", "/dev/sda1"},
                           MountEntry{root.Path(), "ext4", "/", "/dev/sdz1"}};
        machine->uuidLinks = {{"/dev/sda1", "0000-0001"}, {"/dev/sdz1", "1111-2222"}};
        machine->labelLinks = {{"/dev/sdz1", "DISK1"}};
        makeCatalogue = [this] { return Catalogue(); };
    }

    std::unique_ptr<NameCatalogue> Catalogue() {
        return std::make_unique<FileCatalogue>(
            cataloguePath, [machine = machine] { return std::make_unique<FakeVolumes>(*machine); });
    }

    // Adds the folder the main window shows, through the Find window's button.
    void AddShownFolder(TForm1& form) {
        if (!form.Finder() || !View(form).Visible()) PressFind(form);
        QTest::mouseClick(&Child<QPushButton>(form, "addFolderButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Finder()->Adding(); }, WaitMs));
    }

    // Every name the catalogue holds, by file, as a fresh search finds them.
    std::map<std::string, std::vector<std::string>> Recorded() {
        std::map<std::string, std::vector<std::string>> files;
        const std::atomic<bool> stop{false};
        for (const CatalogueHit& hit : Catalogue()->Find("*", stop).names) {
            files[hit.path].push_back(hit.name);
        }
        return files;
    }

    std::shared_ptr<FakeVolumes> machine = std::make_shared<FakeVolumes>();
    TempDir catalogueDir;
    std::string cataloguePath = catalogueDir / "nametables/catalogue.sqlite";
};

TEST_F(FindingInCatalogue, FolderAddedFromTheWindowIsFoundInOrderAndOpens) {
    const std::string a = WriteTables("a.img", {"PIANO", "ORGAN"});
    WriteTables("b.img", {"PIPES"});
    root.MakeDir("data/sub");
    WriteTables("sub/c.img", {"BASS", "PICK"});
    TForm1& form = OpenFinding(data);
    AddShownFolder(form);
    EXPECT_EQ(View(form).Status(), "Added " + data + ": 3 files read, 0 unchanged.");

    Find(form, "pi");
    const std::vector<Cells> results = Results(form);
    ASSERT_EQ(results.size(), 96u);
    EXPECT_EQ(results[0], (Cells{"PIANO-01", "A", "1", a, "DISK1"}));
    EXPECT_EQ(results[32], (Cells{"PIPES-01", "A", "1", data + "/b.img", "DISK1"}));
    EXPECT_EQ(results[95], (Cells{"PICK--32", "B", "32", data + "/sub/c.img", "DISK1"}));
    EXPECT_EQ(View(form).Status(), "96 names in 3 files");

    Find(form, "pick--3");
    ASSERT_EQ(Results(form).size(), 3u);
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(form.flb.FileName(), data + "/sub/c.img");
    EXPECT_EQ(form.Caption(), form.BaseCaption + " c.img");
    EXPECT_EQ(form.lb2.ItemIndex(), 29);
    EXPECT_EQ(form.lb2.Items()[29], "PICK--30");
    EXPECT_TRUE(errors.empty());
}

// A name held by a member of an archive (add --archives) shows the member after its
// archive; opening it shows the archive's folder with the archive selected and its columns
// as the window scans it (the file list does not enter archives, so no name is selected),
// and the status line says which member holds the name.
TEST_F(FindingInCatalogue, MemberOfAnArchiveOpensItsArchiveAndSaysWhichMember) {
    const std::string a = WriteTables("a.img", {"STRNG"});
    ByteBuilder disk;
    disk.Filler(16).FullTable("STRNG").Filler(4);
    const std::string zip = Write(
        "backup.zip", WriteArchive({"zip", "", "", ""},
                                   {{"disks/", "", true}, {"disks/DISK7.IMG", disk.String()}}));
    {
        // Added as the window adds a folder, which looks inside archives.
        const std::atomic<bool> stop{false};
        const AddFolderSummary summary = Catalogue()->Add(
            data, "*.*", [](const AddFolderProgress&) {}, stop);
        ASSERT_EQ(summary.problems, std::vector<std::string>{});
    }
    TForm1& form = OpenFinding(data);
    Find(form, "strng-07");
    ASSERT_EQ(Results(form),
              (std::vector<Cells>{{"STRNG-07", "A", "7", a, "DISK1"},
                                  {"STRNG-07", "A", "7", zip + " :: disks/DISK7.IMG", "DISK1"}}));
    EXPECT_EQ(View(form).Status(), "2 names in 2 files");

    // The plain file first, its name selected; then the member.
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(form.flb.FileName(), a);
    EXPECT_EQ(form.lb1.ItemIndex(), 6);
    Find(form, "strng-07");
    auto& table = Child<QTableView>(form, "findResults");
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(form.flb.FileName(), zip);
    EXPECT_EQ(form.Caption(), form.BaseCaption + " backup.zip");
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(ShownOf(form).selected, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(View(form).Status(), "STRNG-07 is in disks/DISK7.IMG inside backup.zip");
    EXPECT_TRUE(errors.empty());
}

TEST_F(FindingInCatalogue, NamesOfAVolumeNotMountedAreGreyedAndOpenNothing) {
    WriteTables("b.img", {"PIPES"});
    TForm1& form = OpenFinding(data);
    AddShownFolder(form);
    machine->mounts.pop_back();  // DISK1 is unmounted
    const std::string before = form.flb.FileName();

    Find(form, "pipes-03");
    ASSERT_EQ(Results(form).size(), 1u);
    EXPECT_EQ(Results(form)[0],
              (Cells{"PIPES-03", "A", "3", data + "/b.img", "not mounted: DISK1"}));
    const QAbstractItemModel& model = *Child<QTableView>(form, "findResults").model();
    EXPECT_EQ(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QTest::keyClick(&Child<QLineEdit>(form, "findText"), Qt::Key_Return);
    EXPECT_EQ(View(form).Status(), "Mount the volume DISK1 to open " + data + "/b.img.");
    EXPECT_EQ(form.flb.FileName(), before);
    EXPECT_EQ(form.lb1.ItemIndex(), -1);
    EXPECT_TRUE(errors.empty());
}

// Holds an add after its second file until the test lets it go.
class HeldCatalogue : public NameCatalogue {
public:
    HeldCatalogue(std::unique_ptr<NameCatalogue> inner, std::function<void()> atSecond)
        : inner_(std::move(inner)), atSecond_(std::move(atSecond)) {}
    FindAnswer Find(const std::string& pattern, const std::atomic<bool>& stop) override {
        return inner_->Find(pattern, stop);
    }
    AddFolderSummary Add(const std::string& directory, const std::string& mask,
                         const ProgressReport& progress, const std::atomic<bool>& stop) override {
        return inner_->Add(
            directory, mask,
            [&](const AddFolderProgress& now) {
                progress(now);
                if (now.filesDone == 2) atSecond_();
            },
            stop);
    }

private:
    std::unique_ptr<NameCatalogue> inner_;
    std::function<void()> atSecond_;
};

TEST_F(FindingInCatalogue, CancelDuringAnAddLeavesWholeFilesAndDropsNothing) {
    for (const char* name : {"1.img", "2.img", "3.img", "4.img", "5.img"}) {
        WriteTables(name, {name, "TWO"});
    }
    // What an earlier add recorded of a folder the cancelled walk does not reach stays.
    root.MakeDir("data/zz");
    WriteTables("zz/kept.img", {"KEPT"});
    {
        const std::atomic<bool> stop{false};
        Catalogue()->Add(
            data + "/zz", "*.*", [](const AddFolderProgress&) {}, stop);
    }
    Gate atSecond;
    makeCatalogue = [&] {
        return std::make_unique<HeldCatalogue>(Catalogue(), [&] { atSecond.Arrive(); });
    };
    TForm1& form = OpenFinding(data);
    PressFind(form);
    QTest::mouseClick(&Child<QPushButton>(form, "addFolderButton"), Qt::LeftButton);
    ASSERT_TRUE(atSecond.AwaitArrival());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Child<QProgressBar>(form, "addProgress").value() == 2; }, WaitMs));
    EXPECT_EQ(Child<QProgressBar>(form, "addProgress").maximum(), 6);  // five here, one in zz
    QTest::mouseClick(&Child<QPushButton>(form, "cancelAdd"), Qt::LeftButton);
    atSecond.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Finder()->Adding(); }, WaitMs));
    EXPECT_EQ(View(form).Status(), "Stopped adding " + data + ": 2 files read, 0 unchanged.");

    const auto recorded = Recorded();
    std::vector<std::string> paths;
    for (const auto& [path, names] : recorded) {
        paths.push_back(path);
        std::vector<std::string> expected;
        for (const SystemNames& table : ScanContents(path)) {
            for (const std::string_view name : table) expected.emplace_back(name);
        }
        EXPECT_EQ(names, expected) << path;  // every name of the file, none of another
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{data + "/1.img", data + "/2.img", data + "/zz/kept.img"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FindingInCatalogue, CatalogueThatIsNoCatalogueIsSaidAsTheCommandSaysItAndKept) {
    catalogueDir.MakeDir("nametables");
    catalogueDir.Write("nametables/catalogue.sqlite", "just some text, not a database\n");
    TForm1& form = OpenFinding(data);
    Find(form, "pi");
    EXPECT_EQ(View(form).Status().rfind("nametables-catalogue: '" + cataloguePath + "': ", 0), 0u)
        << View(form).Status();
    EXPECT_TRUE(Results(form).empty());
    EXPECT_EQ(ReadFileBytes(cataloguePath), "just some text, not a database\n");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
