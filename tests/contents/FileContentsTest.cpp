/*
 * Checks how a table's bytes become its names and how FileContents holds tables. The first test
 * builds SystemNames from raw bytes and checks its text, its first names, name 31, and that
 * iterating always gives 32 names that join back to the text; the second fills a FileContents with
 * four one-character tables and checks that a fifth throws std::length_error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "contents/FileContents.h"

namespace nametables {
namespace {

using namespace std::string_literals;

// A table is its decoded text: name j is characters 8j to 8j + 8, shorter or empty past the
// text's end, and only the first 256 characters count.
TEST(SystemNames, NamesAreCutFromTheDecodedText) {
    // Forty names of eight make 320 characters, so the 256-character cut keeps only NAME1000 to
    // NAME1031.
    const std::string full = [] {
        std::string text;
        for (int j = 0; j < 40; ++j) text += "NAME" + std::to_string(1000 + j);
        return text;
    }();
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> firstNames;  // names 0, 1, 2
        std::string_view last;                // name 31
    };
    const Case cases[] = {
        {"empty", "", {"", "", ""}, ""},
        {"one short name", "ab", {"ab", "", ""}, ""},
        {"ends inside the second name", "ABCDEFGHijk", {"ABCDEFGH", "ijk", ""}, ""},
        {"blanks stay where they are", "  a b   c ", {"  a b   ", "c ", ""}, ""},
        {"0x00 and bytes above 0x7F are blanks",
         "\x00\xE9x\x7F\x01\x80\xFF!"s,
         {"  x\x7F\x01  !", "", ""},
         ""},
        {"only 256 characters count", full, {"NAME1000", "NAME1001", "NAME1002"}, "NAME1031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemNames names(c.bytes);
        // The text keeps one character per byte, so its length is the input's length cut at 256:
        // 320 bytes give 256, "ab" gives 2.
        EXPECT_EQ(names.Text().size(), std::min<std::size_t>(c.bytes.size(), 256));
        for (std::size_t j = 0; j < c.firstNames.size(); ++j) EXPECT_EQ(names[j], c.firstNames[j]);
        EXPECT_EQ(names[31], c.last);
        // Iteration yields 32 names even for empty text, where every name is empty.
        std::size_t count = 0;
        std::string joined;
        for (const std::string_view name : names) {
            joined += name;
            ++count;
        }
        EXPECT_EQ(count, 32u);
        EXPECT_EQ(joined, names.Text());
    }
}

TEST(FileContents, HoldsFourTablesInOrderAndRefusesAFifth) {
    FileContents contents;
    EXPECT_TRUE(contents.empty());
    for (const char* text : {"A", "B", "C", "D"}) contents.emplace_back(std::string_view(text));
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents[3][0], "D");
    EXPECT_THROW(contents.emplace_back(std::string_view("E")), std::length_error);
    // The refused fifth table leaves the four already held in place.
    EXPECT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents, (FileContents{SystemNames("A"), SystemNames("B"), SystemNames("C"),
                                      SystemNames("D")}));
    EXPECT_NE(contents, (FileContents{SystemNames("A"), SystemNames("B"), SystemNames("C")}));
}

}  // namespace
}  // namespace nametables
