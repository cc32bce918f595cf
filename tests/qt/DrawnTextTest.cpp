// What the screen shows of the program's bytes: table names as Latin-1 and other text as
// UTF-8, control bytes as their pictures, broken UTF-8 as replacement characters without
// losing the rest, "[*]" in the title as written. The lists keep the bytes they were given
// and show a column's 32 names without scroll bars.
#include <QListView>
#include <QScrollBar>
#include <QWindow>
#include <ostream>

#include "PlatformFixture.h"
#include "platform/qt/Controls.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/FileControls.h"

namespace nametables::testing {
namespace {

TEST(DrawnName, EachByteIsOneCharacter) {
    for (int b = 0; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        // The byte is wrapped in '<' and '>' so that a dropped, doubled or merged character shows
        // up as a wrong size or a wrong neighbour, not only as a wrong value.
        const QString drawn = DrawnName(std::string{'<', static_cast<char>(b), '>'});
        ASSERT_EQ(drawn.size(), 3);
        EXPECT_EQ(drawn[0], u'<');
        EXPECT_EQ(drawn[2], u'>');
        char16_t expected = static_cast<char16_t>(b);  // Latin-1
        // Bytes 0x01 to 0x1F map to the Control Pictures block by adding 0x2400, so a tab (0x09)
        // is expected as U+2409 and 0x1F as U+241F.
        if (b >= 0x01 && b <= 0x1F) expected = static_cast<char16_t>(0x2400 + b);
        if (b == 0x7F) expected = u'\u2421';
        // Only a non-zero character is required for NUL, so any visible glyph passes.
        if (b == 0x00) {
            EXPECT_NE(drawn[1].unicode(), 0) << "a NUL is drawn as something visible";
        } else {
            EXPECT_EQ(drawn[1].unicode(), expected);
        }
    }
}

// One expected drawing of a byte string; name becomes the test's suffix.
struct TextCase {
    const char* name;
    std::string bytes;
    QString shown;
};

// gtest finds this through argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class DrawnTextShows : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawnTextShows, TheBytesAsText) { EXPECT_EQ(DrawnText(GetParam().bytes), GetParam().shown); }

// Utf8 covers 2-, 3- and 4-byte sequences; the emoji becomes a surrogate pair in the QString.
// ControlBytes expects tab as U+2409, newline as U+240A, 0x1F as U+241F and DEL as U+2421. Empty
// bytes must give an empty QString.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnTextShows,
    ::testing::Values(TextCase{"Ascii", "/data/bank 1.img", QStringLiteral(u"/data/bank 1.img")},
                      TextCase{"Utf8", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                               QStringLiteral(u"\u00e9t\u00e9 \u20ac \U0001F600")},
                      TextCase{"ControlBytes", "a\tb\nc\x1f\x7f",
                               QStringLiteral(u"a\u2409b\u240ac\u241f\u2421")},
                      TextCase{"Empty", "", QString()}),
    [](const ::testing::TestParamInfo<TextCase>& c) { return std::string(c.param.name); });

// Bytes that are not UTF-8, with valid text before and after them.
struct BrokenCase {
    const char* name;
    std::string bad;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class DrawnTextOfBrokenUtf8 : public ::testing::TestWithParam<BrokenCase> {};

// Each bad sequence sits after "a", then before "b.img" or at the end. Only the surrounding text
// is fixed: any number of U+FFFD between them passes, but at least one.
TEST_P(DrawnTextOfBrokenUtf8, ShowsReplacementsAndKeepsTheRest) {
    for (const std::string& after : {std::string("b.img"), std::string()}) {
        SCOPED_TRACE(after.empty() ? "at the end" : "before text");
        const QString drawn = DrawnText("a" + GetParam().bad + after);
        const QString tail = QString::fromStdString(after);
        ASSERT_TRUE(drawn.startsWith(u'a')) << drawn.toStdString();
        ASSERT_TRUE(drawn.endsWith(tail)) << drawn.toStdString();
        const QString middle = drawn.mid(1, drawn.size() - 1 - tail.size());
        EXPECT_FALSE(middle.isEmpty());
        for (const QChar c : middle) EXPECT_EQ(c.unicode(), 0xFFFD) << drawn.toStdString();
    }
}

// The cases cover a lone lead byte, bytes never valid in UTF-8, a stray continuation, a cut-off
// sequence, an overlong '/', an encoded surrogate and a code point above U+10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnTextOfBrokenUtf8,
    ::testing::Values(BrokenCase{"Latin1Byte", "\xe9"}, BrokenCase{"ByteFF", "\xff\xfe"},
                      BrokenCase{"LoneContinuation", "\x80"},
                      BrokenCase{"TruncatedSequence", "\xe2\x82"},
                      BrokenCase{"OverlongSlash", "\xc0\xaf"},
                      BrokenCase{"EncodedSurrogate", "\xed\xa0\x80"},
                      BrokenCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80"}),
    [](const ::testing::TestParamInfo<BrokenCase>& c) { return std::string(c.param.name); });

TEST(DrawnText, NulInTheMiddleKeepsTheRest) {
    // The length argument is needed: built from a C string, the constructor would stop at the NUL
    // and the test would see only "a".
    const QString drawn = DrawnText(std::string("a\0b", 3));
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_EQ(drawn[2], u'b');
    EXPECT_NE(drawn[1].unicode(), 0);
}

// A form with one column as the main window has them, and a file list.
class ListsForm : public TForm {
public:
    // Two controls with fixed rectangles and a fixed client size; the later test relies on the
    // 13-pixel item height set here.
    ListsForm() : column(*this, "lb1", {8, 24, 89, 425}), flb(*this, "flb", {392, 184, 145, 265}) {
        SetClientSize(547, 488);
        SetFont(TFont{8, TColor::WindowText});
        column.SetItemHeight(13);
        flb.SetItemHeight(13);
    }
    TListBox column;
    TFileListBox flb;
};

using Shown = PlatformTest;

// Qt treats "[*]" in a window title as the modified-mark placeholder, so these cases check it is
// written literally, however often it appears. Caption() must return the original bytes, while the
// title draws 0xFF as U+FFFD and a tab as U+2409.
TEST_F(Shown, TitleShowsTheCaptionWithItsMarks) {
    TForm& form = Create<ListsForm>(root.Path());
    struct Case {
        std::string caption;
        QString title;
    };
    for (const Case& c :
         {Case{"Content of  x[*].img", QStringLiteral(u"Content of  x[*].img")},
          Case{"[*]", QStringLiteral(u"[*]")}, Case{"a[*][*]b", QStringLiteral(u"a[*][*]b")},
          Case{"Content of  \xff[*]\t.img", QStringLiteral(u"Content of  \ufffd[*]\u2409.img")}}) {
        SCOPED_TRACE(c.caption);
        form.SetCaption(c.caption);
        EXPECT_EQ(form.Caption(), c.caption);
        // The title can only be read from a native window, so a missing handle stops the case.
        ASSERT_NE(form.Widget()->windowHandle(), nullptr);
        EXPECT_EQ(form.Widget()->windowHandle()->title(), c.title);
    }
}

TEST_F(Shown, ListsKeepTheBytesTheyWereGiven) {
    const std::string utf8Name = "\xc3\xa9t\xc3\xa9.img";
    const std::string brokenName = "\xff\xfe[*].img";
    // The files exist before the form is created from root.Path(), so the file list sees both.
    root.Write(utf8Name, "x");
    root.Write(brokenName, "x");
    ListsForm& form = Create<ListsForm>(root.Path());

    // The entries include an embedded NUL, bytes that are not UTF-8, an empty name, control bytes
    // and a 300-byte name; all must come back byte for byte through Entries() and operator[].
    const std::vector<std::string> entries{std::string("A\0B", 3), "\xff\xfe\x80", "",
                                           "\x01\x7f  END", std::string(300, 'W')};
    form.column.Items().Assign(entries);
    EXPECT_EQ(form.column.Items().Entries(), entries);
    ASSERT_EQ(form.column.Items().Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.column.Items()[i], entries[static_cast<std::size_t>(i)]);

    // A column draws each byte as one Latin-1 character; the file list draws UTF-8.
    const QAbstractItemModel& column = *static_cast<QListView*>(form.column.Widget())->model();
    // Row 1 shows 0xFF, 0xFE and 0x80 as the Latin-1 characters of the same value, not as
    // replacements.
    EXPECT_EQ(column.index(1, 0).data().toString(), QStringLiteral(u"\u00ff\u00fe\u0080"));
    EXPECT_EQ(column.index(3, 0).data().toString(), QStringLiteral(u"\u2401\u2421  END"));
    // The file list must hold the raw name bytes in this order, the broken name included.
    ASSERT_EQ(form.flb.Items().Entries(), (std::vector<std::string>{utf8Name, brokenName}));
    const QAbstractItemModel& files = *static_cast<QListView*>(form.flb.Widget())->model();
    EXPECT_EQ(files.index(0, 0).data().toString(), QStringLiteral(u"\u00e9t\u00e9.img"));
    // In the file list the two non-UTF-8 bytes each become U+FFFD, while "[*]" stays as written.
    EXPECT_EQ(files.index(1, 0).data().toString(), QStringLiteral(u"\ufffd\ufffd[*].img"));

    form.column.Items().Clear();
    EXPECT_EQ(form.column.Items().Count(), 0);
}

// 32 names fit without scrolling whatever their length; 40 need a vertical bar, and no case may
// show a horizontal one.
TEST_F(Shown, ColumnShowsItsNamesWithoutScrollBars) {
    ListsForm& form = Create<ListsForm>(root.Path());
    auto& view = *static_cast<QListView*>(form.column.Widget());
    struct Case {
        int count;
        std::size_t length;
        bool scrolls;
    };
    for (const Case& c : {Case{32, 8, false}, Case{32, 200, false}, Case{40, 200, true}}) {
        SCOPED_TRACE(std::to_string(c.count) + " entries of " + std::to_string(c.length));
        std::vector<std::string> names;
        for (int i = 0; i < c.count; ++i)
            names.push_back(std::string(c.length, static_cast<char>('A' + i % 26)));
        form.column.Items().Assign(names);
        // Item views lay out at the first pass of the event loop and paint at the next.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        EXPECT_EQ(view.verticalScrollBar()->isVisible(), c.scrolls);
        EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
        if (!c.scrolls) {
            // The last row must be a full 13 pixels tall and end inside the viewport, whose last
            // pixel row is height - 1, so the 32nd name is wholly visible.
            const QRect last = view.visualRect(view.model()->index(c.count - 1, 0));
            EXPECT_EQ(last.height(), 13);
            EXPECT_LE(last.bottom(), view.viewport()->height() - 1);
        }
    }
}

}  // namespace
}  // namespace nametables::testing
