// What a control shows follows its state: at once outside handlers; inside one, when the
// handler lets events through and when the outermost handler returns, while the control's
// accessors report the new state at once.
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QWindow>
#include <memory>

#include "PlatformFixture.h"
#include "platform/core/Error.h"
#include "platform/qt/FileControls.h"

namespace nametables::testing {
namespace {

class ShowForm : public TForm {
public:
    ShowForm()
        : label(*this, "label", {8, 8, 100, 16}),
          list(*this, "list", {8, 30, 100, 200}),
          flb(*this, "flb", {120, 30, 145, 200}) {
        SetClientSize(300, 260);
        label.SetAutoSize(false);
    }

    TLabel label;
    TListBox list;
    TFileListBox flb;
};

// What the widgets hold, that is what a painted frame shows.
struct ShownFrame {
    std::string title;
    std::string label;
    std::vector<std::string> list;
    int fileRow = -1;  // the file list's selected row

    bool operator==(const ShownFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownFrame& shown) {
    out << "{title \"" << shown.title << "\", label \"" << shown.label << "\", list {";
    for (const std::string& entry : shown.list) out << '"' << entry << "\" ";
    return out << "}, file row " << shown.fileRow << '}';
}

ShownFrame ShownBy(ShowForm& form) {
    ShownFrame shown;
    shown.title = form.Widget()->windowTitle().toStdString();
    shown.label = static_cast<QLabel*>(form.label.Widget())->text().toStdString();
    const QAbstractItemModel& model = *static_cast<QListView*>(form.list.Widget())->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        shown.list.push_back(model.index(row, 0).data().toString().toStdString());
    }
    const QModelIndexList rows =
        static_cast<QListView*>(form.flb.Widget())->selectionModel()->selectedRows();
    shown.fileRow = rows.isEmpty() ? -1 : rows.front().row();
    return shown;
}

class PendingShowTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        root.Write("a.img", "a");
        root.Write("b.img", "b");
        root.Write("c.img", "c");
        form_ = &Create<ShowForm>(root.Path());
    }

    // Sets every control's state; checks that the accessors report it at once.
    void Change(const std::string& text, int row) {
        form_->SetCaption(text);
        form_->label.SetCaption(text);
        form_->list.Items().Assign({text, text + "2"});
        form_->flb.SetItemIndex(row);
        EXPECT_EQ(form_->Caption(), text);
        EXPECT_EQ(form_->label.Caption(), text);
        EXPECT_EQ(form_->list.Items().Entries(), (std::vector<std::string>{text, text + "2"}));
        EXPECT_EQ(form_->flb.ItemIndex(), row);
    }

    static ShownFrame Expected(const std::string& text, int row) {
        return {text, text, {text, text + "2"}, row};
    }

    ShowForm* form_ = nullptr;
};

TEST_F(PendingShowTest, OutsideAHandlerWidgetsFollowAtOnce) {
    Change("one", 1);
    EXPECT_EQ(ShownBy(*form_), Expected("one", 1));
    form_->list.Items().Clear();
    form_->flb.SetItemIndex(-1);
    EXPECT_EQ(ShownBy(*form_), (ShownFrame{"one", "one", {}, -1}));
}

TEST_F(PendingShowTest, InsideAHandlerWidgetsFollowAtYieldsAndAtItsEnd) {
    Change("before", 0);
    std::vector<ShownFrame> seen;
    Application().Dispatch([&] {
        Change("first", 1);
        seen.push_back(ShownBy(*form_));  // not yet
        Application().ProcessMessages();
        seen.push_back(ShownBy(*form_));
        Change("second", 2);
        Application().Dispatch([&] { Change("nested", 0); });
        seen.push_back(ShownBy(*form_));  // a nested handler's end is not the outermost's
        Change("last", 2);
    });
    seen.push_back(ShownBy(*form_));
    EXPECT_EQ(seen, (std::vector<ShownFrame>{Expected("before", 0), Expected("first", 1),
                                             Expected("first", 1), Expected("last", 2)}));
}

// Entries handed over by reference stay with their owner until they are asked for: a walk
// that assigns thousands of tables between two frames copies only those a frame shows.
TEST_F(PendingShowTest, EntriesHandedOverByReferenceAreCopiedWhenAskedFor) {
    using Names = std::vector<std::string>;
    using Views = std::vector<std::string_view>;
    const auto first = std::make_shared<const Views>(Views{"a", "b"});
    const auto second = std::make_shared<const Views>(Views{"c"});
    TStrings& items = form_->list.Items();
    Application().Dispatch([&] {
        items.Assign(first, *first);
        EXPECT_EQ(items.Count(), 2);
        EXPECT_EQ(first.use_count(), 2) << "counted where they are";
        items.Assign(second, *second);
        EXPECT_EQ(first.use_count(), 1) << "replaced before any frame, never copied";
        EXPECT_EQ(second.use_count(), 2) << "held by the list, not copied yet";
        EXPECT_EQ(items.Entries(), Names{"c"});
        EXPECT_EQ(second.use_count(), 1) << "copied once asked for";
        items.Assign(first, *first);
        EXPECT_EQ(items[1], "b");
        EXPECT_EQ(first.use_count(), 1) << "copied once an entry is asked for";
        items.Assign(first, *first);
        items.Clear();
        EXPECT_EQ(items.Count(), 0);
        EXPECT_EQ(first.use_count(), 1);
        items.Assign(second, *second);
    });
    EXPECT_EQ(ShownBy(*form_).list, Names{"c"});  // shown at the end of the handler
    EXPECT_EQ(second.use_count(), 1);
}

// The error report comes after the widgets show what the failed handler left.
TEST_F(PendingShowTest, HandlerThatFailsLeavesItsStateShownBeforeTheReport) {
    std::vector<ShownFrame> atReport;
    onReport = [&] { atReport.push_back(ShownBy(*form_)); };
    Application().Dispatch([&] {
        Change("failing", 2);
        throw Error("x.img", "cannot be read");
    });
    EXPECT_EQ(errors, std::vector<std::string>{"x.img: cannot be read"});
    EXPECT_EQ(atReport, std::vector<ShownFrame>{Expected("failing", 2)});
}

// A file list re-read inside a handler has no selection at once; its view shows the new
// entries, then the selection made after the re-read.
TEST_F(PendingShowTest, FileListRereadThenSelectedShowsBoth) {
    form_->flb.SetItemIndex(2);
    root.Write("b.txt", "b");
    auto& view = *static_cast<QListView*>(form_->flb.Widget());
    Application().Dispatch([&] {
        form_->flb.SetMask("*.txt");
        EXPECT_EQ(form_->flb.ItemIndex(), -1);
        EXPECT_EQ(form_->flb.Items().Entries(), std::vector<std::string>{"b.txt"});
        EXPECT_EQ(view.model()->rowCount(), 3);  // not yet
        form_->flb.SetItemIndex(0);
    });
    EXPECT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(ShownBy(*form_).fileRow, 0);
    EXPECT_EQ(form_->flb.FileName(), root / "b.txt");
}

// A control that goes while its change waits is left out of the next showing.
TEST_F(PendingShowTest, ControlDestroyedWhileItsChangeWaitsIsNotShown) {
    Application().Dispatch([&] {
        auto extra = std::make_unique<TLabel>(*form_, "extra", TBounds{8, 240, 100, 16});
        extra->SetCaption("gone soon");
        form_->label.SetCaption("stays");
        extra.reset();
    });
    EXPECT_EQ(ShownBy(*form_).label, "stays");
}

}  // namespace
}  // namespace nametables::testing
