// The window's layout: every control at its place, in its tab order, font and colour.
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QScrollBar>

#include "WindowFixture.h"

namespace nametables::testing {
namespace {

using Layout = WindowTest;

// Pairs a control's object name with the bounds it must have, given as left, top, width and height
// relative to the form.
struct Place {
    const char* name;
    TBounds bounds;
};

// The first pass checks the layout as opened. The second grows the window to 900x700 and expects
// every control to keep the same rectangle, so no control is anchored to a right or bottom edge.
TEST_F(Layout, ControlsSitAtTheirPlacesAndStayThereWhenResized) {
    TForm1& form = Open(data);
    EXPECT_EQ(form.Widget()->size(), QSize(547, 488));
    const Place places[] = {
        {"lbl", {8, 461, 89, 16}},     {"lb1", {8, 24, 89, 425}},
        {"lb2", {104, 24, 89, 425}},   {"lb3", {200, 24, 89, 425}},
        {"lb4", {296, 24, 89, 425}},   {"Button2", {392, 456, 145, 25}},
        {"flb", {392, 184, 145, 265}}, {"dlb", {392, 48, 145, 129}},
        {"dcb", {392, 24, 145, 19}},
    };
    for (const QSize size : {QSize(547, 488), QSize(900, 700)}) {
        form.Widget()->resize(size);
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            auto* widget = form.Widget()->findChild<QWidget*>(place.name);
            ASSERT_NE(widget, nullptr);
            // QRect takes (x, y, width, height), so TBounds maps onto it field by field.
            EXPECT_EQ(widget->geometry(), QRect(place.bounds.left, place.bounds.top,
                                                place.bounds.width, place.bounds.height));
        }
    }
}

// All four column headings sit on row y = 8, with their left edges 96 pixels apart: 8, 104, 200
// and 296.
TEST_F(Layout, HeadingsKeepTheirPlaceAndFitTheirText) {
    TForm1& form = Open(data);
    const struct {
        const char* name;
        int left;
        const char* text;
    } headings[] = {{"Label1", 8, "System A"},
                    {"Label2", 104, "System B"},
                    {"Label3", 200, "System C"},
                    {"Label4", 296, "System D"}};
    for (const auto& heading : headings) {
        SCOPED_TRACE(heading.name);
        auto* label = form.Widget()->findChild<QLabel*>(heading.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), heading.text);
        EXPECT_EQ(label->pos(), QPoint(heading.left, 8));
        // The label must be at least as wide as its text's advance in its own font, or the text is
        // clipped.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(heading.text));
        // The next heading starts 96 pixels to the right. For example, Label2 at 104 must end
        // before 200.
        EXPECT_LT(label->x() + label->width(), heading.left + 96) << "overlaps the next column";
    }
}

TEST_F(Layout, TabOrderRunsFromTheColumnsToTheDriveSelector) {
    TForm1& form = Open(data);
    const std::vector<QString> expected{"lb1", "lb2", "lb3", "lb4", "Button2", "flb", "dlb", "dcb"};
    std::vector<QString> chain;
    QWidget* widget = form.Widget()->findChild<QWidget*>("lb1");
    // The focus chain is a ring, so the walk keeps only the expected names, each at its first
    // visit. The 64-step cap ends the loop when some name is never reached.
    for (std::size_t step = 0; step < 64 && chain.size() < expected.size(); ++step) {
        const QString name = widget->objectName();
        if (std::find(expected.begin(), expected.end(), name) != expected.end() &&
            std::find(chain.begin(), chain.end(), name) == chain.end()) {
            chain.push_back(name);
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(Layout, FontsAndColours) {
    TForm1& form = Open(data);
    EXPECT_EQ(form.Widget()->font().pointSize(), 8);
    auto* status = form.Widget()->findChild<QLabel*>("lbl");
    EXPECT_EQ(status->font().pointSize(), 10);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form.Widget()->findChild<QWidget*>("Button2")->font().pointSize(), 8);
    EXPECT_EQ(form.Button2.Caption(), "Export Contents To ASCII");
}

// Thirty-two rows of 40 'W' characters are set, each row 13 pixels high, so 32 × 13 = 416 pixels
// must fit inside a list 425 pixels tall.
TEST_F(Layout, ColumnShowsAllThirtyTwoNamesWithoutScrolling) {
    WriteTables("a.img", {"WIDE-NAME-THAT-IS-LONG"});
    TForm1& form = Open(data);
    form.lb1.Items().Assign(std::vector<std::string>(32, std::string(40, 'W')));
    QApplication::processEvents();
    QApplication::processEvents();
    auto* view = static_cast<QListView*>(form.lb1.Widget());
    // A maximum of 0 means that the rows need no vertical scrolling.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // Row 31 is the last row, and it must end inside the viewport.
    const QRect last = view->visualRect(view->model()->index(31, 0));
    EXPECT_EQ(last.height(), 13);
    EXPECT_LE(last.bottom(), view->viewport()->height());
}

}  // namespace
}  // namespace nametables::testing
