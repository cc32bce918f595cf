// What the programs write to standard error: text a terminal never acts on, names quoted so
// that a shell reads them back.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/StandardError.h"

namespace nametables {
namespace {

using namespace std::string_literals;

TEST(StandardErrorText, ControlsOfBothSetsAreQuestionMarksOtherBytesStay) {
    const struct {
        std::string message, shown;
    } cases[] = {
        {"plain text: No such file", "plain text: No such file"},
        {"\x1b[31mred", "?[31mred"},
        {"bell\x07 tab\t line\n cr\r nul\0 del\x7f"s, "bell? tab? line? cr? nul? del?"},
        // UTF-8 C1 controls: CSI (C2 9B) and the ends of the range, one "?" each.
        {"x\xc2\x9b"
         "2J",
         "x?2J"},
        {"\xc2\x80|\xc2\x9f", "?|?"},
        // A byte 0x80..0x9F outside valid UTF-8 is a C1 control to a terminal reading bytes.
        {"\x9b"
         "2J",
         "?2J"},
        {"\x80\x9f", "??"},
        {"\xe2\x9b"
         "2J",
         "\xe2?2J"},                    // cut short: the lead stays, the stray byte does not
        {"\xc0\x9b", "\xc0?"},          // an overlong form is no UTF-8
        {"\xed\xa0\x80", "\xed\xa0?"},  // a surrogate is no UTF-8 either
        // Valid UTF-8 stays, however its continuation bytes look.
        {"\xc4\x80", "\xc4\x80"},
        {"\xc2\xa0 nbsp \xc3\xa9t\xc3\xa9", "\xc2\xa0 nbsp \xc3\xa9t\xc3\xa9"},
        {"\xe2\x80\x9b", "\xe2\x80\x9b"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        // Other bytes that are not UTF-8 stay (a Latin-1 name).
        {"\xe9t\xe9 \xff", "\xe9t\xe9 \xff"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.message));
        EXPECT_EQ(StandardErrorText(c.message), c.shown);
    }
}

TEST(QuoteName, ApostrophesAreQuotedAsAShellReadsThemBack) {
    const struct {
        std::string name, quoted;
    } cases[] = {
        {"a b.img", "'a b.img'"},
        {"", "''"},
        {"a'b", R"('a'\''b')"},
        {"'", R"(''\''')"},
        {"''x", R"(''\'''\''x')"},
        {"a\x1b"
         "b",
         "'a\x1b"
         "b'"},  // the message hides it when it is written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteName(c.name), c.quoted);
    }
}

}  // namespace
}  // namespace nametables
