// A list that is read again keeps its place: the entry a user sees on its first line stays
// there, whether the re-read comes from F5 (inside a handler, where the list's entries are
// shown when the handler returns) or from the directory watch (outside any handler), and
// whether entries came or went above, in or below the lines shown; the selection stays,
// and is not scrolled to when a user had scrolled away from it. When that entry itself has
// gone, the next one takes its line, as the lines below an entry that goes close up.
#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "PlatformFixture.h"
#include "platform/qt/FileControls.h"

namespace nametables::testing {
namespace {

// The browse lists as the main window places them.
class PlaceForm : public TForm {
public:
    PlaceForm() : flb(*this, "flb", {392, 184, 145, 265}), dlb(*this, "dlb", {392, 48, 145, 129}) {
        SetClientSize(547, 488);
    }

    TFileListBox flb;
    TDirectoryListBox dlb;
};

enum class List { Files, Directories };
enum class Change { AddedAbove, RemovedAbove, AddedInView, AddedBelow, RemovedBelow, TopRemoved };
enum class Reread { F5, Watch };
// The directory list always marks a line: its directory's, above the lines shown, unless
// a user marked another.
enum class Selected { Nothing, InView, OutOfView };

constexpr int Entries = 200;  // many more than either list shows
constexpr int Top = 100;      // the entry on the first line before the change

// The n-th entry of a list. Entries are numbered by twos, so that one can be added between
// two neighbours (an odd number).
std::string EntryName(List list, int number) {
    char name[16];
    std::snprintf(name, sizeof name, list == List::Files ? "f%03d.img" : "d%03d", number);
    return name;
}
std::string Nth(List list, int n) { return EntryName(list, 2 * n); }
std::string After(List list, int n) { return EntryName(list, 2 * n + 1); }

using Case = std::tuple<List, Change, Selected, Reread>;

class ListPlaceTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        for (int n = 0; n < Entries; ++n) {
            root.Write(Nth(List::Files, n), "data");
            root.MakeDir(Nth(List::Directories, n));
        }
        form_ = &Create<PlaceForm>(root.Path());
    }

    QListView& ViewOf(List list) const {
        return *static_cast<QListView*>(list == List::Files ? form_->flb.Widget()
                                                            : form_->dlb.Widget());
    }

    static std::string Text(const QModelIndex& index) {
        return index.isValid() ? index.data().toString().toStdString() : "<none>";
    }

    int RowOf(const QListView& view, const std::string& entry) const {
        const QAbstractItemModel& model = *view.model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (Text(model.index(row, 0)) == entry) return row;
        }
        ADD_FAILURE() << "no line shows " << entry;
        return -1;
    }

    // The entry on the list's first visible line.
    static std::string FirstShown(const QListView& view) { return Text(view.indexAt({1, 1})); }

    // The entry a user sees selected (the directory list's marked line).
    static std::string SelectedShown(const QListView& view) {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        if (rows.size() > 1) ADD_FAILURE() << "more than one line selected";
        return rows.isEmpty() ? "<none>" : Text(rows.front());
    }

    // Scrolls the list so that its first line shows `entry`.
    void ScrollTo(QListView& view, const std::string& entry) const {
        view.scrollTo(view.model()->index(RowOf(view, entry), 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        ASSERT_EQ(FirstShown(view), entry);
    }

    // Reads the lists again, by F5 on `view` or through the directory watch, which has
    // read them when `view` shows `rows` lines; then lets the events the re-read left
    // (a layout) run, as before the next frame.
    static void ReadAgain(Reread reread, QListView& view, int rows) {
        if (reread == Reread::F5) {
            QTest::keyClick(&view, Qt::Key_F5);
            ASSERT_EQ(view.model()->rowCount(), rows) << "F5 read the list";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.model()->rowCount() == rows; }, 5000))
                << "the watch read the list";
        }
        QCoreApplication::processEvents();
    }

    PlaceForm* form_ = nullptr;
};

class RereadKeepsPlace : public ListPlaceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RereadKeepsPlace, FirstLineShowsTheSameEntry) {
    const auto [list, change, selected, reread] = GetParam();
    QListView& view = ViewOf(list);
    if (selected == Selected::OutOfView && list == List::Files) {
        ClickRow(view, RowOf(view, Nth(list, Top - 20)));
        ASSERT_EQ(SelectedShown(view), Nth(list, Top - 20));
    }
    ASSERT_NO_FATAL_FAILURE(ScrollTo(view, Nth(list, Top)));
    const int scrolled = view.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    if (selected == Selected::OutOfView) {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        ASSERT_FALSE(view.viewport()->rect().intersects(view.visualRect(rows.front())));
    }
    if (selected == Selected::InView) {
        ClickRow(view, RowOf(view, Nth(list, Top + 5)));
        ASSERT_EQ(SelectedShown(view), Nth(list, Top + 5));
        ASSERT_EQ(view.verticalScrollBar()->value(), scrolled) << "a click on a shown line";
    }
    const std::string selectedBefore = SelectedShown(view);
    const int rowsBefore = view.model()->rowCount();

    const auto add = [&](int n) {
        if (list == List::Files) {
            root.Write(After(list, n), "data");
        } else {
            root.MakeDir(After(list, n));
        }
    };
    const auto remove = [&](int n) { std::filesystem::remove(root / Nth(list, n)); };
    std::string expectedFirst = Nth(list, Top);
    int expectedScroll = -1;  // the same scroll bar value when nothing above changed
    switch (change) {
        case Change::AddedAbove:
            add(Top - 10);
            break;
        case Change::RemovedAbove:
            remove(Top - 10);
            break;
        case Change::AddedInView:
            add(Top + 5);
            expectedScroll = scrolled;
            break;
        case Change::AddedBelow:
            add(Top + 40);
            expectedScroll = scrolled;
            break;
        case Change::RemovedBelow:
            remove(Top + 40);
            expectedScroll = scrolled;
            break;
        case Change::TopRemoved:
            remove(Top);
            expectedFirst = Nth(list, Top + 1);
            expectedScroll = scrolled;
            break;
    }
    const bool added = change == Change::AddedAbove || change == Change::AddedInView ||
                       change == Change::AddedBelow;
    const int rowsAfter = rowsBefore + (added ? 1 : -1);

    ASSERT_NO_FATAL_FAILURE(ReadAgain(reread, view, rowsAfter));

    EXPECT_EQ(FirstShown(view), expectedFirst);
    if (expectedScroll >= 0) {
        EXPECT_EQ(view.verticalScrollBar()->value(), expectedScroll);
    }
    EXPECT_EQ(SelectedShown(view), selectedBefore) << "the selection stays";
    if (list == List::Files) {
        const int index = form_->flb.ItemIndex();
        EXPECT_EQ(index < 0 ? "<none>" : form_->flb.Items()[index], selectedBefore);
    }
    EXPECT_TRUE(errors.empty());
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [list, change, selected, reread] = info.param;
    static const char* const changes[] = {"AddedAbove", "RemovedAbove", "AddedInView",
                                          "AddedBelow", "RemovedBelow", "TopRemoved"};
    static const char* const selections[] = {"NothingSelected", "SelectedInView",
                                             "SelectedOutOfView"};
    return std::string(list == List::Files ? "Files" : "Directories") +
           changes[static_cast<int>(change)] + selections[static_cast<int>(selected)] +
           (reread == Reread::F5 ? "OnF5" : "OnWatch");
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const List list : {List::Files, List::Directories}) {
        for (const Change change : {Change::AddedAbove, Change::RemovedAbove, Change::AddedInView,
                                    Change::AddedBelow, Change::RemovedBelow, Change::TopRemoved}) {
            for (const Selected selected :
                 {Selected::Nothing, Selected::InView, Selected::OutOfView}) {
                if (list == List::Directories && selected == Selected::Nothing) continue;
                for (const Reread reread : {Reread::F5, Reread::Watch}) {
                    cases.emplace_back(list, change, selected, reread);
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, RereadKeepsPlace, ::testing::ValuesIn(Cases()), CaseName);

// A list that shows its start keeps showing it: what is added before its first entry is
// seen, not scrolled away.
TEST_F(ListPlaceTest, ListAtItsStartShowsWhatComesBeforeItsFirstEntry) {
    int added = 0;
    for (const List list : {List::Files, List::Directories}) {
        for (const Reread reread : {Reread::F5, Reread::Watch}) {
            SCOPED_TRACE(std::string(list == List::Files ? "files" : "directories") +
                         (reread == Reread::F5 ? " on F5" : " on the watch"));
            QListView& view = ViewOf(list);
            const int rows = view.model()->rowCount();
            const std::string entry = list == List::Files ? "a" + std::to_string(added++) + ".img"
                                                          : "c" + std::to_string(added++);
            if (list == List::Files) {
                root.Write(entry, "data");
            } else {
                root.MakeDir(entry);
            }
            ASSERT_NO_FATAL_FAILURE(ReadAgain(reread, view, rows + 1));
            EXPECT_EQ(view.verticalScrollBar()->value(), 0);
            const QRect shown = view.visualRect(view.model()->index(RowOf(view, entry), 0));
            EXPECT_TRUE(view.viewport()->rect().contains(shown)) << entry << " is seen";
        }
    }
    EXPECT_TRUE(errors.empty());
}

// Another directory or mask is another list: it shows from its start, wherever the list
// before was scrolled, whether a handler sets it or not.
TEST_F(ListPlaceTest, FileListOfAnotherDirectoryOrMaskShowsFromItsStart) {
    const std::string other = root.MakeDir("other");
    for (int n = 0; n < Entries; ++n) root.Write("other/g" + std::to_string(1000 + n), "data");
    QListView& view = ViewOf(List::Files);
    struct Move {
        const char* name;
        std::function<void()> move;
        std::string first;  // the entry on the first line afterwards
    };
    const std::vector<Move> moves{
        {"directory", [&] { form_->flb.SetDirectory(other); }, "g1000"},
        {"mask", [&] { form_->flb.SetMask("f1*"); }, Nth(List::Files, 50)},
    };
    for (const Move& move : moves) {
        for (const bool inHandler : {false, true}) {
            SCOPED_TRACE(std::string(move.name) + (inHandler ? " in a handler" : ""));
            form_->flb.SetDirectory(root.Path());
            form_->flb.SetMask("*.*");
            ASSERT_NO_FATAL_FAILURE(ScrollTo(view, Nth(List::Files, Top)));
            if (inHandler) {
                Application().Dispatch(move.move);
            } else {
                move.move();
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(FirstShown(view), move.first);
            EXPECT_EQ(view.verticalScrollBar()->value(), 0);
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
