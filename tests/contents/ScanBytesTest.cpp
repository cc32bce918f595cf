/*
 * Checks ScanBytes, which finds tables in a file's bytes: a marker ends a table whose text starts
 * after the nearest 0x00 or 0x01 at least 128 bytes before the marker, or at the file's start, and
 * is kept to 256 characters, a shorter table ending in up to two blanks. Named layouts, each
 * compared with SystemNames built from the expected texts, cover delimiters, byte decoding,
 * overlapping and excess markers and the scan limit. The loop tests sweep every table length,
 * marker offsets around ScanLimit, every truncation point and every alignment of the search.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "TableBytes.h"
#include "contents/ScanContents.h"

namespace nametables {
namespace {

using testing::ByteBuilder;
using Bytes = std::vector<std::uint8_t>;

// `count` name bytes that repeat only every 62 bytes, so a table cut or shifted by a
// byte never reads the same; no delimiter, no byte of a marker.
std::string NameBytes(std::size_t count, std::size_t seed = 0) {
    // Sixty-two characters, so byte i is alphabet[(i + seed) % 62]: NameBytes(3, 7) gives "HIJ", a
    // different run from NameBytes(3).
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += alphabet[(i + seed) % alphabet.size()];
    return text;
}

// Builds the expected result, one table per text in order, through the same SystemNames
// constructor the scanned tables use.
FileContents Tables(const std::vector<std::string>& texts) {
    FileContents contents;
    for (const std::string& text : texts) contents.emplace_back(text);
    return contents;
}

FileContents Scan(const Bytes& bytes) { return ScanBytes(std::span(bytes.data(), bytes.size())); }

// A data file whose tables are named by their decoded texts, in file order.
struct Layout {
    std::string name;
    Bytes bytes;
    std::vector<std::string> texts;
};

// gtest prints a parameter with this overload, so a failing case shows the layout's name instead
// of its bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

std::vector<Layout> Layouts() {
    // Every layout draws its text from this one run, so first(n) is its first n bytes.
    const std::string body = NameBytes(400);
    const auto first = [&](std::size_t n) { return body.substr(0, n); };
    std::vector<Layout> layouts;
    const auto add = [&](std::string name, const ByteBuilder& file,
                         std::vector<std::string> texts) {
        layouts.push_back({std::move(name), file.Data(), std::move(texts)});
    };

    // Files too short for a table, or whose marker the end of the file cuts, give no tables.
    add("EmptyFile", ByteBuilder(), {});
    add("OneByte", ByteBuilder().Bytes({0x00}), {});
    add("TwoBytes", ByteBuilder().Bytes({0x00, 0xFD}), {});
    add("MarkerCutByEndOfFile", ByteBuilder().Delimiter().Text(first(200)).Bytes({0x00, 0xFD}), {});

    add("FullTable", ByteBuilder().Delimiter().Text(first(256)).Marker(), {first(256)});
    add("LongerTableKeepsItsFirst256Bytes", ByteBuilder().Delimiter().Text(first(300)).Marker(),
        {first(256)});
    // Of the two trailing blanks only one fits under the 256-character cap; at 254 bytes or fewer
    // both follow.
    add("TableOf255BytesEndsInOneBlank", ByteBuilder().Delimiter().Text(first(255)).Marker(),
        {first(255) + " "});
    add("TableOf160BytesEndsInTwoBlanks", ByteBuilder().Delimiter().Text(first(160)).Marker(),
        {first(160) + "  "});
    // 127 text bytes put the delimiter 128 bytes before the marker, the least distance that still
    // makes a table.
    add("ShortestTableEndsInTwoBlanks", ByteBuilder().Delimiter().Text(first(127)).Marker(),
        {first(127) + "  "});

    // The 0x00 201 bytes before the marker is nearer than the first delimiter, so the table starts
    // after it and the first 100 bytes are dropped.
    add("LaterZeroIsTheDelimiter",
        ByteBuilder().Delimiter().Text(first(100)).Bytes({0x00}).Text(NameBytes(200, 7)).Marker(),
        {NameBytes(200, 7) + "  "});
    add("LaterOneIsTheDelimiter",
        ByteBuilder().Delimiter().Text(first(100)).Bytes({0x01}).Text(NameBytes(200, 7)).Marker(),
        {NameBytes(200, 7) + "  "});
    // The byte 128 before the marker is the nearest a delimiter can be; one nearer is text.
    add("ZeroAt128BeforeMarkerIsDelimiterAt127IsText",
        ByteBuilder()
            .Delimiter()
            .Text(first(50))
            .Bytes({0x00, 0x00})
            .Text(NameBytes(126, 3))
            .Marker(),
        {" " + NameBytes(126, 3) + "  "});
    // The 0x01 127 bytes before the marker is too near to delimit and stays as text, while the
    // 0x00 at 128 before delimits.
    add("OneAt127BeforeMarkerIsText",
        ByteBuilder()
            .Delimiter()
            .Text(first(50))
            .Bytes({0x00, 0x01})
            .Text(NameBytes(126, 3))
            .Marker(),
        {"\x01" + NameBytes(126, 3) + "  "});
    // Each 0x00 inside the table is a blank: 150 + 1 + 48 + 1 = 200 characters, then the two
    // trailing blanks.
    add("ZeroInsideTableBecomesBlank",
        ByteBuilder()
            .Delimiter()
            .Text(first(150))
            .Bytes({0x00})
            .Text(NameBytes(48, 5))
            .Bytes({0x00})
            .Marker(),
        {first(150) + " " + NameBytes(48, 5) + " " + "  "});
    add("ControlBytesInsideTablePassUnchanged",
        ByteBuilder()
            .Delimiter()
            .Text(first(150))
            .Bytes({0x01, 0x02, 0x1F, 0x7F})
            .Text(first(46))
            .Bytes({0x01})
            .Marker(),
        {first(150) + "\x01\x02\x1F\x7F" + first(46) + "\x01" + "  "});
    // 124 bytes plus five above 0x7F make 129, past the 127 minimum, and each high byte becomes
    // one blank.
    add("BytesAbove7FBecomeBlanks",
        ByteBuilder().Delimiter().Text(first(124)).Bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF}).Marker(),
        {first(124) + "     " + "  "});

    // FullTable's string without its first byte is the 256 characters the scan must give for that
    // table.
    add("TwoMarkersGiveTwoTables", ByteBuilder().FullTable("A").FullTable("B"),
        {ByteBuilder().FullTable("A").String().substr(1, 256),
         ByteBuilder().FullTable("B").String().substr(1, 256)});
    {
        // Five full tables in a row, one more than a FileContents can hold.
        ByteBuilder five;
        std::vector<std::string> texts;
        for (const char* prefix : {"A", "B", "C", "D", "E"}) {
            five.Filler(10).FullTable(prefix);
            texts.push_back(ByteBuilder().FullTable(prefix).String().substr(1, 256));
        }
        texts.pop_back();  // the fifth marker is never reached
        add("FiveMarkersGiveFourTables", five, texts);
    }
    // A full table is cut at 256 before either marker, so both overlapping markers give the same
    // text.
    add("OverlappingMarkersRepeatAFullTable",
        ByteBuilder().Delimiter().Text(first(256)).Bytes({0x00, 0xFD, 0x00, 0xFD, 0x00}),
        {first(256), first(256)});
    // The table the second marker ends runs two bytes further, so it has two more blanks: 152
    // characters, then 154.
    add("OverlappingMarkersRepeatAShortTableWithTwoMoreBlanks",
        ByteBuilder().Delimiter().Text(first(150)).Bytes({0x00, 0xFD, 0x00, 0xFD, 0x00}),
        {first(150) + "  ", first(150) + "    "});

    // No byte before the marker is a delimiter: the file's start is the table's start.
    add("MarkerAt126WithoutDelimiterIsPassedOver", ByteBuilder().Text(first(126)).Marker(), {});
    // Without any delimiter the file's start acts as one, so the marker needs at least 127 bytes
    // before it; 126 are too few.
    add("MarkerAt127WithoutDelimiterStartsAtFileStart", ByteBuilder().Text(first(127)).Marker(),
        {first(127) + "  "});
    // The 0x00 at offset 0 is only 127 bytes before the marker, too near to delimit, so the table
    // starts at the file's start and that byte becomes a blank.
    add("MarkerAt127AfterDelimiterAtStartTakesItAsText",
        ByteBuilder().Delimiter().Text(first(126)).Marker(), {" " + first(126) + "  "});
    add("MarkerAt128AfterDelimiterAtStart", ByteBuilder().Delimiter().Text(first(127)).Marker(),
        {first(127) + "  "});
    // The only delimiter is 100 bytes before the marker and none lies farther back, so no table is
    // found.
    add("MarkerAt100AfterDelimiterIsPassedOver", ByteBuilder().Delimiter().Text(first(99)).Marker(),
        {});
    add("LaterMarkerWithoutDelimiterStartsAtFileStart", ByteBuilder().Text(first(400)).Marker(),
        {first(256)});
    // The marker at offset 20 has too little before it; the scan passes it and still finds the
    // later full table.
    add("MarkerWithoutTableDoesNotStopTheScan",
        ByteBuilder().Text(first(20)).Marker().Delimiter().Text(first(256)).Marker(), {first(256)});

    // The delimiter and 256 text bytes after ScanLimit - 257 put the marker's start exactly at
    // ScanLimit, so it is found; one byte later, in the next layout, it is not.
    add("MarkerAtLimitIsFound",
        ByteBuilder().FillTo(ScanLimit - 257).Delimiter().Text(first(256)).Marker(), {first(256)});
    add("MarkerPastLimitIsIgnored",
        ByteBuilder().FillTo(ScanLimit - 256).Delimiter().Text(first(256)).Marker(), {});
    return layouts;
}

class ScanBytesLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(ScanBytesLayout, GivesItsTables) {
    const Layout& layout = GetParam();
    EXPECT_EQ(Scan(layout.bytes), Tables(layout.texts));
}

// The lambda makes each layout's name its test name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ScanBytesLayout, ::testing::ValuesIn(Layouts()),
                         [](const ::testing::TestParamInfo<Layout>& layout) {
                             return layout.param.name;
                         });

TEST(ScanBytes, FullTableGives32NamesOfEight) {
    // Thirty filler bytes, then one full table whose 32 names must be the builder's names for
    // "Sys" numbered 1 to 32.
    const FileContents contents = Scan(ByteBuilder().Filler(30).FullTable("Sys").Data());
    ASSERT_EQ(contents.size(), 1u);
    for (std::size_t j = 0; j < NamesPerTable; ++j) {
        EXPECT_EQ(contents[0][j], ByteBuilder::Name("Sys", static_cast<int>(j) + 1))
            << "name " << j;
    }
}

// Twenty names of eight make 160 bytes: name 20 holds only the two trailing blanks, and names 21
// to 31 are empty because the text ends at 162 characters.
TEST(ScanBytes, TableOf160BytesFillsTwentyNamesAndTwoBlanks) {
    ByteBuilder file;
    file.Delimiter();
    for (int j = 1; j <= 20; ++j) file.Text(ByteBuilder::Name("N", j));
    file.Marker();

    const FileContents contents = Scan(file.Data());
    ASSERT_EQ(contents.size(), 1u);
    for (std::size_t j = 0; j < 20; ++j) {
        EXPECT_EQ(contents[0][j], ByteBuilder::Name("N", static_cast<int>(j) + 1)) << "name " << j;
    }
    EXPECT_EQ(contents[0][20], "  ");
    for (std::size_t j = 21; j < NamesPerTable; ++j) EXPECT_EQ(contents[0][j], "") << "name " << j;
}

// A table's bytes 0xFA 0xFF are two blanks in their own places: the names after them keep
// their places and the table keeps its last byte.
TEST(ScanBytes, PairFaFfGivesTwoBlanksInPlace) {
    // Name 1 is the bytes 0xFA 0xFF and six letters, still eight bytes, so the table stays 256
    // bytes and both high bytes decode to blanks.
    ByteBuilder file;
    file.Delimiter().Text(ByteBuilder::Name("N", 1)).Bytes({0xFA, 0xFF}).Text("CDEFGH");
    for (int j = 3; j <= 32; ++j) file.Text(ByteBuilder::Name("N", j));
    file.Marker();

    const FileContents contents = Scan(file.Data());
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0][0], ByteBuilder::Name("N", 1));
    EXPECT_EQ(contents[0][1], "  CDEFGH");
    for (std::size_t j = 2; j < NamesPerTable; ++j) {
        EXPECT_EQ(contents[0][j], ByteBuilder::Name("N", static_cast<int>(j) + 1)) << "name " << j;
    }
}

TEST(ScanBytes, EveryTableLengthFromShortestToLongest) {
    const std::string body = NameBytes(300);
    for (std::size_t n = 127; n <= 300; ++n) {
        SCOPED_TRACE("name bytes " + std::to_string(n));
        // n from 127 to 254 gets two blanks, 255 gets one to reach 256, and 256 or more is cut to
        // 256: n = 200 expects 202 characters, n = 300 expects 256.
        const std::string text = n <= 254   ? body.substr(0, n) + "  "
                                 : n == 255 ? body.substr(0, n) + " "
                                            : body.substr(0, 256);
        EXPECT_EQ(Scan(ByteBuilder().Filler(5).Delimiter().Text(body.substr(0, n)).Marker().Data()),
                  Tables({text}));
    }
}

TEST(ScanBytes, MarkerIsFoundUpToTheLimitWhateverFollows) {
    const std::string body = NameBytes(256);
    // A marker starting at or before ScanLimit is found however many bytes follow, none included;
    // one starting later never is.
    for (std::size_t marker = ScanLimit - 10; marker <= ScanLimit + 10; ++marker) {
        for (std::size_t after : {0u, 1u, 2u, 3u, 100u, 30000u}) {
            SCOPED_TRACE("marker at " + std::to_string(marker) + ", " + std::to_string(after) +
                         " bytes after it");
            ByteBuilder file;
            // The delimiter and 256 text bytes fill the 257 bytes after the filler, so the marker
            // starts at offset `marker`.
            file.FillTo(marker - 257).Delimiter().Text(body).Marker().Filler(after);
            const FileContents contents = Scan(file.Data());
            if (marker <= ScanLimit) {
                EXPECT_EQ(contents, Tables({body}));
            } else {
                EXPECT_TRUE(contents.empty());
            }
        }
    }
}

// Cut short anywhere, a file gives exactly the tables whose markers it still holds whole,
// and the scan never reads past its end (the sanitizers see each cut as its own buffer).
TEST(ScanBytes, EveryTruncationGivesTheTablesItHoldsWhole) {
    // Four tables: one from the file's start, one after a delimiter, one whose marker overlaps the
    // one before, and one after filler; the last, cut marker adds none.
    ByteBuilder file;
    std::vector<std::size_t> markerEnds;
    const auto marker = [&] {
        file.Marker();
        markerEnds.push_back(file.Size());
    };
    file.Text(NameBytes(130));
    marker();  // a table from the file's start
    file.Delimiter().Text(NameBytes(150, 1));
    marker();
    file.Bytes({0xFD, 0x00});  // overlapping the marker before
    // These two bytes complete a marker overlapping the previous one, so its end is recorded here
    // by hand.
    markerEnds.push_back(file.Size());
    file.Filler(40).Delimiter().Text(NameBytes(256, 2));
    marker();
    file.Bytes({0x00, 0xFD});  // a marker cut by the end of the file

    const FileContents whole = Scan(file.Data());
    ASSERT_EQ(whole.size(), markerEnds.size());
    // Each cut keeps exactly the tables whose marker ends within its first `length` bytes: a cut
    // one byte short of a marker's end drops that table and every later one.
    for (std::size_t length = 0; length <= file.Size(); ++length) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        const Bytes cut(file.Data().begin(), file.Data().begin() + static_cast<long>(length));
        std::size_t held = 0;
        while (held < markerEnds.size() && markerEnds[held] <= length) ++held;
        // The expected result is the first `held` tables of the whole file's scan, in order.
        EXPECT_EQ(Scan(cut), FileContents(std::span(whole.begin(), held)));
    }
}

// A marker at every alignment of the vector search, with the file ending at every
// distance after it: each one is found.
TEST(ScanBytes, FindsMarkerAtEveryOffsetOfAWindow) {
    const std::string body = NameBytes(256);
    // Markers at offsets 257 to 352, each followed by marker % 40 bytes, 0 to 39: marker 300 has
    // 20 bytes after it.
    for (std::size_t marker = 257; marker < 257 + 96; ++marker) {
        SCOPED_TRACE("marker at " + std::to_string(marker));
        ByteBuilder file;
        file.FillTo(marker - 257).Delimiter().Text(body).Marker().Filler(marker % 40);
        EXPECT_EQ(Scan(file.Data()), Tables({body}));
    }
}

}  // namespace
}  // namespace nametables
