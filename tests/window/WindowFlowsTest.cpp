// The main window's flows, driven through the real window by its controls.
#include <sys/stat.h>

#include <QTimer>
#include <filesystem>

#include "WindowFixture.h"
#include "contents/ScanContents.h"
#include "platform/core/Paths.h"
#include "platform/qt/Application.h"

namespace nametables::testing {
namespace {

using Flows = WindowTest;

const std::string NoFile = "Content of  ";

std::vector<std::string> NamesOf(const char* prefix) {
    std::vector<std::string> names;
    for (int j = 1; j <= 32; ++j) names.push_back(ByteBuilder::Name(prefix, j));
    return names;
}

TEST_F(Flows, StartingWhereNoFileMatchesShowsNothing) {
    root.MakeDir("data/subdir");
    TForm1& form = Open(data);
    EXPECT_EQ(form.Caption(), NoFile);
    EXPECT_EQ(form.flb.Items().Count(), 0);
    EXPECT_EQ(form.flb.ItemIndex(), -1);
    for (TListBox* column : {&form.lb1, &form.lb2, &form.lb3, &form.lb4}) {
        EXPECT_EQ(column->Items().Count(), 0);
    }
    EXPECT_EQ(form.lbl.Caption(), "");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Flows, StartShowsTheFirstFile) {
    WriteTables("a.img", {"ONE"});
    WriteTables("b.img", {"TWO", "THREE"});
    TForm1& form = Open(data);
    EXPECT_EQ(form.dlb.Directory(), data);
    EXPECT_EQ(form.flb.ItemIndex(), 0);
    EXPECT_EQ(form.Caption(), "Content of  a.img");
    EXPECT_EQ(Entries(form.lb1), NamesOf("ONE"));
    EXPECT_EQ(form.lb2.Items().Count(), 0);
}

TEST_F(Flows, SelectionsFillAsManyColumnsAsTheFileHasTables) {
    WriteTables("1-two.img", {"A", "B"});
    WriteTables("2-four.img", {"A", "B", "C", "D"});
    Write("3-none.img", std::string(300, 'x'));
    TForm1& form = Open(data);

    ASSERT_EQ(form.flb.Items().Count(), 3);
    EXPECT_EQ(form.Caption(), "Content of  1-two.img");
    EXPECT_EQ(Entries(form.lb1), NamesOf("A"));
    EXPECT_EQ(Entries(form.lb2), NamesOf("B"));
    EXPECT_EQ(form.lb3.Items().Count(), 0);
    EXPECT_EQ(form.lb4.Items().Count(), 0);

    ClickRow(form.flb, 1);
    EXPECT_EQ(form.Caption(), "Content of  2-four.img");
    EXPECT_EQ(Entries(form.lb4), NamesOf("D"));

    ClickRow(form.flb, 2);
    EXPECT_EQ(form.Caption(), "Content of  3-none.img");
    for (TListBox* column : {&form.lb1, &form.lb2, &form.lb3, &form.lb4}) {
        EXPECT_EQ(column->Items().Count(), 0);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Flows, ChangingDirectoryDropsTheNameButKeepsTheColumns) {
    WriteTables("a.img", {"KEPT"});
    const std::string other = root.MakeDir("other");
    TForm1& form = Open(data);
    ASSERT_EQ(Entries(form.lb1), NamesOf("KEPT"));

    // The file list read anew selects nothing: no file to scan, so no "Busy" and no events
    // let through.
    const long yields = Application().Yields().calls;
    form.dlb.SetDirectory(other);
    EXPECT_EQ(form.flb.Directory(), other);
    EXPECT_EQ(form.Caption(), NoFile);
    EXPECT_EQ(Entries(form.lb1), NamesOf("KEPT"));
    EXPECT_EQ(Application().Yields().calls, yields);
    EXPECT_EQ(form.lbl.Caption(), "");
}

TEST_F(Flows, FileDeletedAfterTheListWasReadOnlyRenamesTheCaption) {
    WriteTables("a.img", {"SHOWN"});
    const std::string gone = WriteTables("b.img", {"GONE"});
    TForm1& form = Open(data);
    std::filesystem::remove(gone);
    // The list follows the removal soon after the click, and the caption then names no
    // file: it is read as the handler leaves it.
    std::string captionAfterHandler;
    form.flb.OnChange = [&form, &captionAfterHandler, handler = form.flb.OnChange] {
        handler();
        captionAfterHandler = form.Caption();
    };

    ClickRow(form.flb, 1);
    EXPECT_EQ(captionAfterHandler, "Content of  b.img");
    EXPECT_EQ(Entries(form.lb1), NamesOf("SHOWN"));
    EXPECT_EQ(form.lbl.Caption(), "");
    EXPECT_FALSE(form.LoadContents(gone));  // gone: nothing to show, nothing reported
    EXPECT_EQ(form.lbl.Caption(), "");
    EXPECT_TRUE(errors.empty());
}

// The window makes the tables of a file anew for a later one only once nothing holds them:
// tables a caller holds, or that the columns hold until they are painted, keep their names.
TEST_F(Flows, TablesStillHeldAreNotMadeAnewForAnotherFile) {
    const std::string one = WriteTables("a.img", {"ONE"});
    const std::string two = WriteTables("b.img", {"TWO", "TWOB"});
    const std::string three = WriteTables("c.img", {"THREE"});
    TForm1& form = Open(data);
    const std::shared_ptr<const ShownTables> held = form.LoadContents(one);
    ASSERT_TRUE(held);
    Application().Dispatch([&] {
        for (const std::string& path : {two, three, two, three, one, two}) form.LoadContents(path);
    });
    EXPECT_EQ(held->contents, ScanContents(one));
    EXPECT_EQ(held->columns.Columns()[0].size(), 32u);
    EXPECT_EQ(held->columns.Columns()[0][31], ByteBuilder::Name("ONE", 32));
    EXPECT_EQ(Entries(form.lb1), NamesOf("TWO"));
    EXPECT_EQ(Entries(form.lb2), NamesOf("TWOB"));
    EXPECT_EQ(form.lb3.Items().Count(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Flows, FileThatCannotBeScannedIsReportedWithEmptyColumns) {
    WriteTables("a.img", {"SHOWN"});
    const std::string blocked = WriteTables("b.img", {"X"});
    const std::string fifo = WriteTables("c.img", {"X"});
    TForm1& form = Open(data);

    // Things put in place of listed files after the list was read.
    struct Case {
        int row;
        std::string path;
        std::string reason;
    };
    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const Case& c :
         {Case{1, blocked, "Is a directory"}, Case{2, fifo, "not a regular file"}}) {
        SCOPED_TRACE(c.path);
        ClickRow(form.flb, 0);
        ASSERT_EQ(Entries(form.lb1), NamesOf("SHOWN"));
        errors.clear();

        // The list follows the change soon after, and the caption then names no file: it
        // is read when the error is reported.
        std::string captionAtReport;
        onReport = [&] { captionAtReport = form.Caption(); };
        ClickRow(form.flb, c.row);
        onReport = {};
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.path + ": " + c.reason);
        EXPECT_EQ(captionAtReport, "Content of  " + FileNamePart(c.path));
        EXPECT_EQ(form.lb1.Items().Count(), 0);
        EXPECT_EQ(form.lbl.Caption(), "");
    }
    // The window goes on working.
    errors.clear();
    ClickRow(form.flb, 0);
    EXPECT_EQ(Entries(form.lb1), NamesOf("SHOWN"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Flows, SecondSelectionDuringTheFirstOnesYieldRunsAfterIt) {
    WriteTables("a.img", {"FIRST"});
    WriteTables("b.img", {"SECOND"});
    WriteTables("c.img", {"THIRD"});
    TForm1& form = Open(data);

    // The click on c.img arrives while b.img's selection lets events through.
    bool clickedDuringYield = false;
    QTimer::singleShot(0, [&] {
        clickedDuringYield = Application().InHandler();
        ClickRow(form.flb, 2);
        // Held back: the first selection is still being shown.
        EXPECT_EQ(form.flb.ItemIndex(), 1);
    });
    ClickRow(form.flb, 1);
    EXPECT_TRUE(clickedDuringYield);
    EXPECT_EQ(form.Caption(), "Content of  b.img");

    QTest::qWait(20);  // the held click is delivered after the first selection
    EXPECT_EQ(form.flb.ItemIndex(), 2);
    EXPECT_EQ(form.Caption(), "Content of  c.img");
    EXPECT_EQ(Entries(form.lb1), NamesOf("THIRD"));
}

TEST_F(Flows, FileNameThatIsNotUtf8IsSelectedAndScanned) {
    const std::string name = "\xff\xfe-[*].img";
    WriteTables(name, {"LATIN"});
    TForm1& form = Open(data);
    ASSERT_EQ(form.flb.Items().Count(), 1);
    EXPECT_EQ(form.flb.Items()[0], name);
    EXPECT_EQ(form.flb.FileName(), data + "/" + name);
    EXPECT_EQ(form.Caption(), "Content of  " + name);
    EXPECT_EQ(Entries(form.lb1), NamesOf("LATIN"));
    // The title bar shows the "[*]" rather than taking it for a modification mark.
    EXPECT_TRUE(form.Widget()->windowHandle() == nullptr ||
                form.Widget()->windowHandle()->title().contains(QStringLiteral("[*]")));
}

}  // namespace
}  // namespace nametables::testing
