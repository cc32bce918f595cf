/*
 * Checks WriteListing, which appends to a string one record for a file: the caption line, an empty
 * line, a block for each of the four columns that has entries, and a closing empty line, with
 * every line ended by CR LF. A block is a "System" title with the column's letter, an empty line,
 * six rows and another empty line. Entry k, from 1 to 32, stands in row (k − 1) mod 6 at position
 * (k − 1) / 6, written as its two-digit number, a space, its bytes right-aligned in eight and cut,
 * and two blanks. ListingLines gives the same record as lines without their CR LF.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TableBytes.h"
#include "listing/WriteListing.h"

namespace nametables {
namespace {

using testing::ByteBuilder;
using namespace std::string_literals;
using Entries = std::vector<std::string_view>;

// The 32 names of a full table as the scanner gives them for the builder's `prefix`. The
// names are kept for the whole run, so that the entries can view them.
Entries FullColumn(std::string_view prefix) {
    // Static, so the strings outlive each call and the returned views stay valid for the whole
    // run; std::less<> lets find take the string_view without building a string.
    static std::map<std::string, std::vector<std::string>, std::less<>> kept;
    auto at = kept.find(prefix);
    if (at == kept.end()) {
        std::vector<std::string> names;
        for (int j = 1; j <= 32; ++j) names.push_back(ByteBuilder::Name(prefix, j));
        // Built once per prefix; later calls for that prefix view the same strings.
        at = kept.emplace(prefix, std::move(names)).first;
    }
    // The views point into the map's vector, which is never changed after insertion, and map nodes
    // do not move when other prefixes are added.
    return Entries(at->second.begin(), at->second.end());
}

// The block of a full System A column of FullColumn("A"), written out by hand.
constexpr std::string_view FullBlockA =
    "System A\r\n"
    "\r\n"
    "01 A-----01  07 A-----07  13 A-----13  19 A-----19  25 A-----25  31 A-----31  \r\n"
    "02 A-----02  08 A-----08  14 A-----14  20 A-----20  26 A-----26  32 A-----32  \r\n"
    "03 A-----03  09 A-----09  15 A-----15  21 A-----21  27 A-----27  \r\n"
    "04 A-----04  10 A-----10  16 A-----16  22 A-----22  28 A-----28  \r\n"
    "05 A-----05  11 A-----11  17 A-----17  23 A-----23  29 A-----29  \r\n"
    "06 A-----06  12 A-----12  18 A-----18  24 A-----24  30 A-----30  \r\n"
    "\r\n";

// The same block for another system: its title letter and its names' prefix.
std::string FullBlock(char letter) {
    // Replacing every 'A' changes both the title and the "A-----" prefix of each name; this works
    // because FullBlockA holds no other 'A'.
    std::string block(FullBlockA);
    std::replace(block.begin(), block.end(), 'A', letter);
    return block;
}

// Splits at each CR LF; a text that does not end in CR LF fails the expectation, and its tail is
// dropped. A name's own CR LF would also split here.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    EXPECT_EQ(from, text.size()) << "the text does not end in CR LF";
    return lines;
}

std::string Record(std::string_view caption, const ListingColumns& columns) {
    std::string out;
    WriteListing(out, caption, columns);
    return out;
}

TEST(WriteListing, FileWithoutTablesIsCaptionAndTwoEmptyLines) {
    // With no columns, the record is just the caption line, the empty line after it and the
    // closing empty line.
    EXPECT_EQ(Record("Content of  x", {}), "Content of  x\r\n\r\n\r\n");
}

TEST(WriteListing, FullTableGivesSixRowsOfSixColumns) {
    const std::string record = Record("Content of  bank01.img", {FullColumn("A"), {}, {}, {}});
    EXPECT_EQ(record, "Content of  bank01.img\r\n\r\n" + std::string(FullBlockA) + "\r\n");

    const std::vector<std::string> lines = Lines(record);
    // Twelve lines: caption, empty line, title, empty line, six rows, the block's empty line and
    // the closing one, so the rows are lines[4] to lines[9]. Rows 1 and 2 hold six 13-byte entries
    // (78 bytes) and the others hold five (65), since 32 = 6 × 5 + 2.
    ASSERT_EQ(lines.size(), 12u);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(lines[4 + row].size(), row < 2 ? 78u : 65u) << "row " << row + 1;
}

TEST(WriteListing, AllFourSystemsFollowInOrder) {
    const std::string record = Record(
        "Content of  four", {FullColumn("A"), FullColumn("B"), FullColumn("C"), FullColumn("D")});
    EXPECT_EQ(record, "Content of  four\r\n\r\n" + FullBlock('A') + FullBlock('B') +
                          FullBlock('C') + FullBlock('D') + "\r\n");
}

TEST(WriteListing, ColumnWithoutEntriesGivesNoLines) {
    // Columns B and D are empty and leave no title and no lines; C keeps its own letter in its
    // block.
    const std::string record =
        Record("Content of  gap", {FullColumn("A"), {}, FullColumn("C"), {}});
    EXPECT_EQ(
        record,
        "Content of  gap\r\n\r\n" + FullBlock('A') +
            "System C\r\n"
            "\r\n"
            "01 C-----01  07 C-----07  13 C-----13  19 C-----19  25 C-----25  31 C-----31  \r\n"
            "02 C-----02  08 C-----08  14 C-----14  20 C-----20  26 C-----26  32 C-----32  \r\n"
            "03 C-----03  09 C-----09  15 C-----15  21 C-----21  27 C-----27  \r\n"
            "04 C-----04  10 C-----10  16 C-----16  22 C-----22  28 C-----28  \r\n"
            "05 C-----05  11 C-----11  17 C-----17  23 C-----23  29 C-----29  \r\n"
            "06 C-----06  12 C-----12  18 C-----18  24 C-----24  30 C-----30  \r\n"
            "\r\n"
            "\r\n");
}

TEST(WriteListing, MissingEntriesAreTenBlanks) {
    const Entries eight = {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"};
    // Only column B has entries; its numbers 09 to 32 still appear, each followed by the blanks of
    // eight name bytes and the two-blank gap.
    EXPECT_EQ(Record("Content of  short", {{{}, eight, {}, {}}}),
              "Content of  short\r\n"
              "\r\n"
              "System B\r\n"
              "\r\n"
              "01       n1  07       n7  13           19           25           31           \r\n"
              "02       n2  08       n8  14           20           26           32           \r\n"
              "03       n3  09           15           21           27           \r\n"
              "04       n4  10           16           22           28           \r\n"
              "05       n5  11           17           23           29           \r\n"
              "06       n6  12           18           24           30           \r\n"
              "\r\n"
              "\r\n");
}

TEST(WriteListing, EntryIsRightAlignedInEightAndCut) {
    struct Case {
        const char* what;
        std::string name;
        std::string written;  // the eight characters that follow "01 "
    };
    const Case cases[] = {
        {"shorter than eight", "abc", "     abc"},
        {"exactly eight", "ABCDEFGH", "ABCDEFGH"},
        {"longer than eight", "ABCDEFGHIJKL", "ABCDEFGH"},
        {"two blanks", "  ", "        "},
        {"empty", "", "        "},
        {"blanks kept inside", " a b ", "    a b "},
        {"any byte as it is", "\x00\xff\x80\x01z"s, "   \x00\xff\x80\x01z"s},
        {"cut keeps the first bytes", "\x7f\x00\x00\x00\x00\x00\x00\x00\xfe"s,
         "\x7f\x00\x00\x00\x00\x00\x00\x00"s},
    };
    // The s literals keep the embedded NUL bytes inside the strings' lengths.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // lines[4] is the first row: entry 01 holds the case's name and 07 to 31 are blank, so
        // only the eight bytes after "01 " differ between cases.
        const std::vector<std::string> lines = Lines(Record("c", {{Entries{c.name}, {}, {}, {}}}));
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[4],
                  "01 " + c.written +
                      "  07           13           19           25           31           ");
    }
}

TEST(WriteListing, AppendsToWhatIsThere) {
    std::string out = "Content of  x\r\n\r\n\r\n";
    WriteListing(out, "Content of  y", {{Entries{"one"}, {}, {}, {}}});
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u + 12u);
    EXPECT_EQ(lines[0], "Content of  x");
    EXPECT_EQ(lines[3], "Content of  y");
    EXPECT_EQ(lines[5], "System A");
    EXPECT_EQ(lines[7].substr(0, 13), "01      one  ");
}

TEST(WriteListing, CaptionKeepsItsBytes) {
    // The s literal keeps the NUL inside the caption, which is written with its bytes unchanged.
    const std::string caption = "Content of  \xe9t\xe9\x00.img"s;
    EXPECT_EQ(Record(caption, {}), caption + "\r\n\r\n\r\n");
}

// A file name may hold CR and LF; in the caption line each is written as "?", so the line
// stays one line and cannot start a record. Every other byte is kept, and the names in the
// columns keep theirs.
TEST(WriteListing, CaptionLineBreaksAreWrittenAsQuestionMarks) {
    const struct {
        std::string caption;
        std::string line;
    } cases[] = {
        {"Content of  a\rb.img", "Content of  a?b.img"},
        {"Content of  a\nb.img", "Content of  a?b.img"},
        {"Content of  \r\n", "Content of  ??"},
        {"Content of  evil.img\r\n\r\n\r\nContent of  real.img",
         "Content of  evil.img??????Content of  real.img"},
        {"Content of  \x01\t\x1b[2J\x7f\x85?\xff.img",
         "Content of  \x01\t\x1b[2J\x7f\x85?\xff.img"},
    };
    const Entries names{"a\r\nb", "\n", "x"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.caption));
        const std::string record = Record(c.caption, {{names, {}, {}, {}}});
        // Only CR and LF change, each into one "?", so the caption line keeps the input's length
        // and ends with the record's own CR LF.
        ASSERT_EQ(record.substr(0, c.line.size() + 2), c.line + "\r\n");
        // Everything after the caption line is the same as for an empty caption, so the caption's
        // bytes affect nothing else in the record.
        EXPECT_EQ(record.substr(c.line.size()), Record("", {{names, {}, {}, {}}}));
    }
    // "a\r\nb" is four bytes, so it gets four blanks and keeps its raw CR LF; entry 2 lies in row
    // 2, which leaves 07 blank in row 1.
    const std::string firstRow =
        "01 " + std::string(4, ' ') + "a\r\nb  07 " + std::string(10, ' ') + "13 ";
    EXPECT_NE(Record("", {{names, {}, {}, {}}}).find(firstRow), std::string::npos);
}

// The record's lines split only where the record ends them: a name's own CR and LF stay in
// its line, and the lines joined with CR LF are the record.
TEST(ListingLines, SplitOnlyAtTheRecordsOwnLineEnds) {
    const Entries odd{"a\r\nb", "\n", "\r", "\r\n\r\n\r\n\r\n", "x\r"};
    const Entries fullA = FullColumn("A");
    const Entries fullC = FullColumn("C");
    const struct {
        const char* what;
        std::string caption;
        ListingColumns columns;
    } cases[] = {
        {"no tables", "Content of  x", {}},
        {"a full table", "Content of  bank01.img", {fullA, {}, {}, {}}},
        {"names holding CR and LF", "Content of  a\r\nb.img", {odd, {}, fullC, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = Record(c.caption, c.columns);
        const std::vector<std::string> lines = ListingLines(c.caption, c.columns);
        std::string joined;
        for (const std::string& line : lines) joined += line + "\r\n";
        // Putting CR LF after each line gives back the record, so ListingLines splits exactly
        // where WriteListing ends its lines.
        EXPECT_EQ(joined, record);
        // The layout's line count: caption and empty line, nine lines a column, one more.
        std::size_t columns = 0;
        for (const auto& entries : c.columns) columns += entries.empty() ? 0 : 1;
        // For "names holding CR and LF", the columns odd and fullC give 3 + 9 × 2 = 21 lines, even
        // though the names hold several CR LF pairs.
        EXPECT_EQ(lines.size(), 3 + 9 * columns);
    }
    const Entries two{"a\r\nb", "\r\n\r\n\r\n\r\n"};
    const std::vector<std::string> lines = ListingLines("c", {two, {}, {}, {}});
    ASSERT_EQ(lines.size(), 12u);
    // lines[4] and lines[5] are rows 1 and 2. The 4-byte name gets four blanks; "\r\n\r\n\r\n\r\n"
    // is exactly eight bytes, so it fills its field without a blank and stays whole in its row.
    EXPECT_EQ(lines[4].substr(0, 13), "01     a\r\nb  ");
    EXPECT_EQ(lines[5].substr(0, 13), "02 \r\n\r\n\r\n\r\n  ");
}

}  // namespace
}  // namespace nametables
