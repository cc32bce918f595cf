// "Export Contents To ASCII" writes the tables of every listed file into LIST.TXT.
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FailingWrites.h"
#include "RunProcess.h"
#include "WindowFixture.h"
#include "platform/core/Error.h"

namespace nametables::testing {
namespace {

// One file's record as the listing shows it, spelled out with printf formats so that the
// expectation does not share the writer's code.
std::string Record(const std::string& name, const std::vector<std::vector<std::string>>& tables) {
    std::string text = "Content of  " + name + "\r\n\r\n";
    const char* titles[] = {"System A", "System B", "System C", "System D"};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        text += std::string(titles[t]) + "\r\n\r\n";
        for (int r = 1; r <= 6; ++r) {
            for (int e = r; e <= 32; e += 6) {
                char cell[32];
                std::snprintf(cell, sizeof cell, "%2.2d %8.8s  ", e, tables[t][e - 1].c_str());
                text += cell;
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text + "\r\n";
}

std::vector<std::string> Names(const char* prefix) {
    std::vector<std::string> names;
    for (int j = 1; j <= 32; ++j) names.push_back(ByteBuilder::Name(prefix, j));
    return names;
}

// A table of 160 name bytes: twenty names, then two blanks from the marker, then nothing.
std::vector<std::string> ShortNames() {
    std::vector<std::string> names;
    for (int j = 1; j <= 20; ++j)
        names.push_back("short-" + std::string(j < 10 ? "0" : "") + std::to_string(j));
    names.push_back("  ");
    names.resize(32);
    return names;
}

using Columns = std::array<std::vector<std::string>, 4>;

// What the window's widgets hold, as a frame painted now shows it.
struct Frame {
    int row = -1;  // the file list's selected row
    std::string title;
    std::string label;
    Columns columns;
    std::vector<QImage> pixels;  // the label and the four columns, drawn

    bool operator==(const Frame& other) const {
        return row == other.row && title == other.title && label == other.label &&
               columns == other.columns;
    }
};

std::ostream& operator<<(std::ostream& out, const Frame& frame) {
    out << "{row " << frame.row << ", title \"" << frame.title << "\", label \"" << frame.label
        << "\", columns";
    for (const auto& column : frame.columns) {
        out << " {";
        for (const std::string& name : column) out << '"' << name << "\" ";
        out << '}';
    }
    return out << '}';
}

std::vector<std::string> Shown(const TListBox& column) {
    const QAbstractItemModel& model = *static_cast<QListView*>(column.Widget())->model();
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.push_back(model.index(row, 0).data().toString().toStdString());
    }
    return names;
}

Frame FrameOf(TForm1& form) {
    Frame frame;
    const QModelIndexList rows =
        static_cast<QListView*>(form.flb.Widget())->selectionModel()->selectedRows();
    frame.row = rows.isEmpty() ? -1 : rows.front().row();
    frame.title = form.Widget()->windowHandle()->title().toStdString();
    frame.label = static_cast<QLabel*>(form.lbl.Widget())->text().toStdString();
    frame.columns = {Shown(form.lb1), Shown(form.lb2), Shown(form.lb3), Shown(form.lb4)};
    for (TControl* control :
         std::initializer_list<TControl*>{&form.lbl, &form.lb1, &form.lb2, &form.lb3, &form.lb4}) {
        frame.pixels.push_back(control->Widget()->grab().toImage());
    }
    return frame;
}

// What the accessors report.
struct State {
    int itemIndex = -1;
    std::string fileName;
    std::string caption;
    std::string label;
    Columns columns;

    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& out, const State& state) {
    return out << "{index " << state.itemIndex << ", " << state.fileName << ", caption \""
               << state.caption << "\", label \"" << state.label << "\", "
               << state.columns[0].size() << '/' << state.columns[1].size() << '/'
               << state.columns[2].size() << '/' << state.columns[3].size() << " names}";
}

State StateOf(const TForm1& form) {
    return {form.flb.ItemIndex(),
            form.flb.FileName(),
            form.Caption(),
            form.lbl.Caption(),
            {form.lb1.Items().Entries(), form.lb2.Items().Entries(), form.lb3.Items().Entries(),
             form.lb4.Items().Entries()}};
}

class Export : public WindowTest {
protected:
    // Every file of a walk lets events through, so a test can act there.
    void YieldAtEveryFile(TForm1& form) {
        form.SetExportClock([this] {
            ++clockReads;
            return std::chrono::steady_clock::time_point(std::chrono::seconds(clockReads));
        });
    }

    // Records a frame at every yield of the walk that shows another file.
    void FrameAtEveryYield(TForm1& form, std::vector<Frame>& frames) {
        QTimer::singleShot(0, &timerOwner_, [this, &form, &frames] {
            if (Application().InHandler() &&
                (frames.empty() || frames.back().row != form.flb.ItemIndex())) {
                frames.push_back(FrameOf(form));
            }
            if (!Application().InHandler() && !frames.empty()) return;  // the walk is over
            FrameAtEveryYield(form, frames);
        });
    }

    // Runs `action` while the walk shows the file at `row` (after it has been selected).
    void During(TForm1& form, int row, std::function<void()> action) {
        duringRow = row;
        duringAction = std::move(action);
        ArmDuring(form);
    }

    std::string Listing() const { return ReadFileBytes(data + "/LIST.TXT"); }

    // Four files with zero to four tables, in list order.
    void WriteMixedFiles() {
        WriteTables("1-four.img", {"A", "B", "C", "D"});
        Write("2-none.img", std::string(500, '.'));
        ByteBuilder shortTable;
        shortTable.Filler(3).Delimiter();
        for (int j = 1; j <= 20; ++j) shortTable.Text(ShortNames()[j - 1]);
        shortTable.Marker().Filler(10);
        Write("3-short.img", shortTable.String());
        WriteTables("4-two.img", {"E", "F"});
    }
    // The tables of the mixed files as their columns show them.
    static std::vector<Columns> MixedColumns() {
        return {{Names("A"), Names("B"), Names("C"), Names("D")},
                {},
                {ShortNames()},
                {Names("E"), Names("F")}};
    }
    std::string MixedListing(bool withFourth = true) const {
        std::string expected =
            Record("1-four.img", {Names("A"), Names("B"), Names("C"), Names("D")}) +
            Record("2-none.img", {}) + Record("3-short.img", {ShortNames()});
        if (withFourth) expected += Record("4-two.img", {Names("E"), Names("F")});
        return expected;
    }

    // The controls as an export's lock leaves them, to draw a state as the walk draws it.
    static void ExportLockedLook(TForm1& form, bool locked) {
        for (TControl* control :
             std::initializer_list<TControl*>{&form.dcb, &form.dlb, &form.flb, &form.Button2}) {
            control->SetEnabled(!locked);
        }
    }

    int clockReads = 0;
    int duringRow = -1;
    std::function<void()> duringAction;

private:
    QObject timerOwner_;  // timers end with the test

    void ArmDuring(TForm1& form) {
        QTimer::singleShot(0, &timerOwner_, [this, &form] {
            if (!duringAction) return;
            if (form.flb.ItemIndex() == duringRow && Application().InHandler()) {
                auto action = std::move(duringAction);
                duringAction = nullptr;
                action();
            } else {
                ArmDuring(form);
            }
        });
    }
};

TEST_F(Export, DirectoryWithoutMatchingFilesGivesAnEmptyListing) {
    TForm1& form = Open(data);
    Click(form.Button2);
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/LIST.TXT"));
    EXPECT_EQ(Listing(), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Export, ListsEveryFileAndEndsShowingTheLast) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(form.flb.ItemIndex(), 3);
    EXPECT_EQ(form.Caption(), "Content of  4-two.img");
    EXPECT_EQ(Entries(form.lb2), Names("F"));
    EXPECT_TRUE(form.Button2.Enabled());
    EXPECT_TRUE(form.flb.Enabled());
}

// A file name holding CR LF would break the caption line and could forge the record of
// another file, here real.img with evil's tables.
TEST_F(Export, FileNameCannotForgeARecord) {
    WriteTables("evil.img\r\n\r\n\r\nContent of  real.img", {"EVIL"});
    Write("real.img", std::string(64, '.'));
    TForm1& form = Open(data);
    Click(form.Button2);
    EXPECT_EQ(Listing(), Record("evil.img??????Content of  real.img", {Names("EVIL")}) +
                             Record("real.img", {}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Export, ReplacesAnEarlierListing) {
    WriteTables("a.img", {"A"});
    TForm1& form = Open(data);
    Write("LIST.TXT", std::string(100000, 'z'));
    Click(form.Button2);
    EXPECT_EQ(Listing(), Record("a.img", {Names("A")}));
}

TEST_F(Export, FileDeletedDuringTheWalkGetsNoRecord) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    During(form, 0, [&] { std::filesystem::remove(data + "/2-none.img"); });
    Click(form.Button2);
    EXPECT_EQ(Listing(), Record("1-four.img", {Names("A"), Names("B"), Names("C"), Names("D")}) +
                             Record("3-short.img", {ShortNames()}) +
                             Record("4-two.img", {Names("E"), Names("F")}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Export, FileThatCannotBeScannedEndsTheWalk) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    std::filesystem::remove(data + "/3-short.img");
    std::filesystem::create_directory(data + "/3-short.img");

    Click(form.Button2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], data + "/3-short.img: Is a directory");
    EXPECT_EQ(Listing(), Record("1-four.img", {Names("A"), Names("B"), Names("C"), Names("D")}) +
                             Record("2-none.img", {}));
    EXPECT_EQ(form.Caption(), "Content of  3-short.img");
    EXPECT_EQ(form.lb1.Items().Count(), 0);
    EXPECT_TRUE(form.Button2.Enabled());
}

TEST_F(Export, ListingThatCannotBeCreatedIsReportedAndNothingIsWalked) {
    WriteMixedFiles();
    std::filesystem::create_directory(data + "/LIST.TXT");
    TForm1& form = Open(data);
    ASSERT_EQ(form.flb.ItemIndex(), 0);

    Click(form.Button2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], data + "/LIST.TXT: Is a directory");
    EXPECT_EQ(form.flb.ItemIndex(), 0);
    EXPECT_EQ(form.Caption(), "Content of  1-four.img");
}

// LIST.TXT goes into the directory list's directory; when the file list could not follow
// it, its files are another directory's, and nothing is written into either.
TEST_F(Export, FileListThatCouldNotFollowTheDirectoryListIsNotExported) {
    WriteMixedFiles();
    const std::string other = root.MakeDir("other");
    TForm1& form = Open(data);
    form.flb.SetDirectory(other);  // as when it fails to follow: still another directory's
    ASSERT_EQ(form.dlb.Directory(), data);

    Click(form.Button2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              data + ": not exported: the file list could not follow and shows " + other);
    EXPECT_FALSE(std::filesystem::exists(data + "/LIST.TXT"));
    EXPECT_FALSE(std::filesystem::exists(other + "/LIST.TXT"));
}

TEST_F(Export, FailedWriteLeavesWholeRecordsAndOneError) {
    WriteMixedFiles();
    const std::size_t first =
        Record("1-four.img", {Names("A"), Names("B"), Names("C"), Names("D")}).size();
    const std::size_t second = first + Record("2-none.img", {}).size();
    struct Case {
        std::string name;
        FailingWrites faults;
        std::size_t kept;
    };
    for (const Case& c : {
             Case{"before the first record", {.bytesBeforeFailure = 0}, 0},
             Case{"inside the first record", {.bytesBeforeFailure = 100}, 0},
             Case{"inside the third record", {.bytesBeforeFailure = second + 10}, second},
             Case{"at the close", {.failAt = WriteStep::Close}, MixedListing().size()},
         }) {
        SCOPED_TRACE(c.name);
        errors.clear();
        std::filesystem::remove(data + "/LIST.TXT");  // not in the list of the next case
        ASSERT_EQ(::chdir(data.c_str()), 0);
        TForm1Options options;
        options.settingsPath = settings / "CONFIG.INI";
        TForm1& form = *Application().CreateForm<TForm1>(options);
        FailingWrites faults = c.faults;
        faults.path = data + "/LIST.TXT";
        const InstalledWriteFaults installed(faults);

        Click(form.Button2);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], data + "/LIST.TXT: No space left on device");
        EXPECT_EQ(Listing(), MixedListing().substr(0, c.kept));
        EXPECT_TRUE(form.Button2.Enabled());
    }
}

TEST_F(Export, ListingAlreadyInTheListGetsARecordWithoutTables) {
    WriteTables("a.img", {"A"});
    Write("LIST.TXT", "old listing");
    WriteTables("z.img", {"Z"});
    TForm1& form = Open(data);
    ASSERT_EQ(form.flb.Items().Count(), 3);
    Click(form.Button2);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Listing(), Record("a.img", {Names("A")}) + Record("LIST.TXT", {}) +
                             Record("z.img", {Names("Z")}));
}

TEST_F(Export, CloseRequestStopsTheWalkAfterTheCurrentFile) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    During(form, 1, [&] {
        form.Close();
        EXPECT_TRUE(form.Visible());  // not while the walk runs
    });
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing().substr(0, MixedListing().find("Content of  3-short")));
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(errors.empty());
    // The window closed as usual, saving its place.
    EXPECT_NE(ReadFileBytes(settings / "CONFIG.INI").find("FileName=" + data + "/2-none.img"),
              std::string::npos);
}

TEST_F(Export, InputDuringTheWalkHasNoEffectAfterIt) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    bool locked = false;
    During(form, 1, [&] {
        locked = !form.Button2.Enabled() && !form.flb.Enabled() && !form.dlb.Enabled() &&
                 !form.dcb.Enabled();
        Click(form.Button2);    // a second export
        ClickRow(form.flb, 0);  // another selection
    });
    Click(form.Button2);
    EXPECT_TRUE(locked);
    const int readsAfterWalk = clockReads;
    QTest::qWait(30);
    EXPECT_EQ(clockReads, readsAfterWalk);  // no second walk
    EXPECT_EQ(form.flb.ItemIndex(), 3);
    EXPECT_EQ(form.Caption(), "Content of  4-two.img");
    EXPECT_EQ(Listing(), MixedListing());
}

TEST_F(Export, CommandLineListerWritesTheSameListing) {
    WriteMixedFiles();
    WriteTables("5-\xe9t\xe9.img", {"G"});  // a name that is not valid UTF-8
    TForm1& form = Open(data);
    Click(form.Button2);
    ASSERT_TRUE(errors.empty());
    const std::string exported = Listing();
    ASSERT_NE(exported.find("Content of  5-\xe9t\xe9.img\r\n"), std::string::npos);

    // The listing the export wrote is not part of what it listed.
    std::filesystem::rename(data + "/LIST.TXT", root / "LIST.TXT");
    const ProcessResult lister = RunProcess(NAMETABLES_LIST_EXE, {data});
    EXPECT_TRUE(lister.ExitedWith(0)) << lister.err;
    EXPECT_EQ(lister.err, "");
    EXPECT_EQ(lister.out, exported);
}

TEST_F(Export, ReturnOnTheFocusedButtonExportsAndTheFocusComesBack) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    form.Button2.Widget()->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        std::filesystem::remove(data + "/LIST.TXT");
        QTest::keyClick(form.Button2.Widget(), key);
        EXPECT_EQ(Listing(), MixedListing());
        EXPECT_EQ(form.Widget()->focusWidget(), form.Button2.Widget());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Export, EscapeStopsTheWalkAfterTheCurrentFileAndTheWindowStays) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    During(form, 1, [&] { QTest::keyClick(form.flb.Widget(), Qt::Key_Escape); });
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing().substr(0, MixedListing().find("Content of  3-short")));
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.Button2.Enabled());
    EXPECT_EQ(form.flb.ItemIndex(), 1);
    EXPECT_TRUE(errors.empty());

    // The next export walks the whole list again.
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing());
}

TEST_F(Export, CtrlQDuringTheWalkClosesAfterTheCurrentFile) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    During(form, 2, [&] { QTest::keyClick(form.lb1.Widget(), Qt::Key_Q, Qt::ControlModifier); });
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing(false));
    EXPECT_FALSE(form.Visible());
    EXPECT_NE(ReadFileBytes(settings / "CONFIG.INI").find("FileName=" + data + "/3-short.img"),
              std::string::npos);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Export, CtrlQClosesTheWindowAtOnceWhenNothingRuns) {
    TForm1& form = Open(data);
    QTest::keyClick(form.flb.Widget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.Visible());
}

// A walk sets the caption for every file; the title bar, a message to the window system each
// time it changes, follows it only when the walk lets events through and when it ends.
TEST_F(Export, TitleBarFollowsTheCaptionOnlyWhenEventsAreLetThrough) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".img");
        WriteTables(names.back(), {"A"});
    }
    for (const bool yieldAtEveryFile : {false, true}) {
        SCOPED_TRACE(yieldAtEveryFile ? "yields at every file" : "yields at the first file");
        std::filesystem::remove(data + "/LIST.TXT");  // not in the list of the next case
        TForm1& form = Open(data);
        QWindow& window = *form.Widget()->windowHandle();
        std::vector<std::string> titles;
        QObject::connect(
            &window, &QWindow::windowTitleChanged, &window,
            [&titles](const QString& title) { titles.push_back(title.toStdString()); });
        if (yieldAtEveryFile) {
            YieldAtEveryFile(form);
        } else {
            form.SetExportClock([] { return std::chrono::steady_clock::time_point{}; });
        }

        Click(form.Button2);
        std::vector<std::string> expected;  // the first file's name is in the title already
        for (std::size_t i = yieldAtEveryFile ? 1 : names.size() - 1; i < names.size(); ++i) {
            expected.push_back("Content of  " + names[i]);
        }
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(window.title().toStdString(), form.Caption());

        // A selection's handler shows its caption when it returns.
        titles.clear();
        ClickRow(form.flb, 3);
        EXPECT_EQ(titles, std::vector<std::string>{"Content of  " + names[3]});
        EXPECT_TRUE(errors.empty());
    }
}

// A frame painted while the walk waits on a file shows that file selected and named in the
// title, "Busy", and the tables of the file before it (those of the file it scans come
// after the scan), drawn as the same state drawn outside any walk.
TEST_F(Export, FramePaintedDuringTheWalkShowsTheFileBeingScanned) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    YieldAtEveryFile(form);
    std::vector<Frame> frames;
    FrameAtEveryYield(form, frames);
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing());
    const char* files[] = {"1-four.img", "2-none.img", "3-short.img", "4-two.img"};
    const std::vector<Columns> tables = MixedColumns();
    ASSERT_EQ(frames.size(), 4u);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(files[row]);
        const Frame& frame = frames[static_cast<std::size_t>(row)];
        EXPECT_EQ(frame, (Frame{row,
                                std::string("Content of  ") + files[row],
                                "Busy",
                                tables[static_cast<std::size_t>(row == 0 ? 0 : row - 1)],
                                {}}));

        // The same state set outside a handler, where every change shows at once.
        ExportLockedLook(form, true);
        form.flb.SetItemIndex(row);
        form.SetCaption(std::string("Content of  ") + files[row]);
        form.lbl.SetCaption("Busy");
        const Columns& before = tables[static_cast<std::size_t>(row == 0 ? 0 : row - 1)];
        TListBox* columns[] = {&form.lb1, &form.lb2, &form.lb3, &form.lb4};
        for (std::size_t k = 0; k < 4; ++k) columns[k]->Items().Assign(before[k]);
        const Frame direct = FrameOf(form);
        ExportLockedLook(form, false);
        EXPECT_EQ(frame, direct);
        ASSERT_EQ(frame.pixels.size(), direct.pixels.size());
        for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
            EXPECT_TRUE(frame.pixels[k] == direct.pixels[k]) << "control " << k << " drawn apart";
        }
    }
    EXPECT_TRUE(errors.empty());
}

// Without a yield between them, every file's state is reported by the accessors when the
// next one starts, while the columns' views are refilled only at the yields and the end.
TEST_F(Export, AccessorsFollowEveryFileWhileTheWidgetsWaitForAYield) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    std::vector<State> atScan;  // when the walk asks whether to yield, before each scan
    form.SetExportClock([&] {
        atScan.push_back(StateOf(form));
        return std::chrono::steady_clock::time_point{};  // only the first file yields
    });
    QSignalSpy resets(static_cast<QListView*>(form.lb1.Widget())->model(),
                      &QAbstractItemModel::modelReset);
    Click(form.Button2);
    EXPECT_EQ(Listing(), MixedListing());

    const char* files[] = {"1-four.img", "2-none.img", "3-short.img", "4-two.img"};
    const std::vector<Columns> tables = MixedColumns();
    std::vector<State> expected;
    for (int row = 0; row < 4; ++row) {
        expected.push_back({row, data + "/" + files[row], std::string("Content of  ") + files[row],
                            "Busy", tables[static_cast<std::size_t>(row == 0 ? 0 : row - 1)]});
    }
    EXPECT_EQ(atScan, expected);
    EXPECT_EQ(StateOf(form),
              (State{3, data + "/4-two.img", "Content of  4-two.img", "", tables[3]}));
    // Flushed at the end: what the window shows is what the accessors report.
    EXPECT_EQ(FrameOf(form), (Frame{3, "Content of  4-two.img", "", tables[3], {}}));
    EXPECT_LE(resets.count(), 2);  // the first file's yield and the end, not once a file
    EXPECT_TRUE(errors.empty());
}

// A file that cannot be scanned ends the walk; the window shows where it stopped (that file,
// no tables, no "Busy") before the error is reported.
TEST_F(Export, ErrorDuringTheWalkIsReportedOverTheWindowAsItStopped) {
    WriteMixedFiles();
    TForm1& form = Open(data);
    std::filesystem::remove(data + "/3-short.img");
    std::filesystem::create_directory(data + "/3-short.img");
    form.SetExportClock([] { return std::chrono::steady_clock::time_point{}; });
    std::vector<Frame> atReport;
    onReport = [&] { atReport.push_back(FrameOf(form)); };

    Click(form.Button2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], data + "/3-short.img: Is a directory");
    const Frame stopped{2, "Content of  3-short.img", "", {}, {}};
    EXPECT_EQ(atReport, std::vector<Frame>{stopped});
    EXPECT_EQ(FrameOf(form), stopped);
    EXPECT_EQ(StateOf(form), (State{2, data + "/3-short.img", "Content of  3-short.img", "", {}}));
}

// Where LIST.TXT cannot be created for want of rights, the error offers another place.
TEST_F(Export, ListingThatMayNotBeWrittenThereCanBeSavedElsewhere) {
    WriteMixedFiles();
    const std::string home = root.MakeDir("home");
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    ::setenv("HOME", home.c_str(), 1);
    struct Case {
        int errnum;
        bool saveElsewhere;
        std::string chosen;  // what the file dialog returns: "" is a cancel
    };
    for (const Case& c : {
             Case{EROFS, true, home + "/LIST.TXT"},
             Case{EACCES, true, root / "chosen.txt"},
             Case{EPERM, true, ""},
             Case{EROFS, false, "unused"},
         }) {
        SCOPED_TRACE(ErrorText(c.errnum) + (c.saveElsewhere ? ", saved to " + c.chosen : ", no"));
        std::filesystem::remove(home + "/LIST.TXT");
        std::filesystem::remove(root / "chosen.txt");
        std::vector<std::string> asked, proposed;
        Application().SetErrorQuestion([&](const std::string& message, const std::string&) {
            asked.push_back(message);
            return c.saveElsewhere;
        });
        Application().SetSaveFileDialog([&](const std::string& path) {
            proposed.push_back(path);
            return c.chosen;
        });
        ASSERT_EQ(::chdir(data.c_str()), 0);
        TForm1Options options;
        options.settingsPath = settings / "CONFIG.INI";
        TForm1& form = *Application().CreateForm<TForm1>(options);
        const InstalledWriteFaults refused(
            {.failAt = WriteStep::Create, .errnum = c.errnum, .path = data + "/LIST.TXT"});

        Click(form.Button2);
        EXPECT_EQ(asked, std::vector<std::string>{data + "/LIST.TXT: " + ErrorText(c.errnum)});
        const std::vector<std::string> proposal{home + "/LIST.TXT"};
        EXPECT_EQ(proposed, c.saveElsewhere ? proposal : std::vector<std::string>());
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(std::filesystem::exists(data + "/LIST.TXT"));
        if (c.saveElsewhere && !c.chosen.empty()) {
            EXPECT_EQ(ReadFileBytes(c.chosen), MixedListing());
        } else {
            EXPECT_FALSE(std::filesystem::exists(home + "/LIST.TXT")) << "nothing is written";
            EXPECT_EQ(form.flb.ItemIndex(), 0) << "nothing is walked";
        }
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace nametables::testing
