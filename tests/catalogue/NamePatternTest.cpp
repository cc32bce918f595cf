#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "catalogue/NamePattern.h"
#include "contents/FileContents.h"

namespace nametables {
namespace {

struct PatternCase {
    const char* pattern;
    std::string name;
    bool matches;
};

TEST(NamePattern, MatchesNamesAsFindDescribes) {
    const PatternCase cases[] = {
        // Without wildcards: anywhere inside the name, letters in either case.
        {"str", "STRINGS ", true},
        {"RIN", "strings ", true},
        {"gs  ", "STRINGS ", false},
        {"S ", "STRINGS ", true},
        {"strings1", "STRINGS ", false},
        {"brass", "STRINGS ", false},
        {"PIANO 2", "Piano 2 ", true},
        // Bytes a database would treat as wildcards are plain here.
        {"%", "100%    ", true},
        {"%", "PIANO   ", false},
        {"_", "A_B     ", true},
        {"_", "AXB     ", false},
        {"[a]", "X[A]    ", true},
        {"[a]", "A       ", false},
        // Only ASCII letters fold: "@" and "`" stay apart though they differ in bit 0x20.
        {"@", "`       ", false},
        {"[", "{       ", false},
        // With wildcards: the whole name, its trailing blanks ignored.
        {"str*", "STRINGS ", true},
        {"*ings", "STRINGS ", true},
        {"ings*", "STRINGS ", false},
        {"STRINGS", "STRINGS ", true},
        {"strings?", "STRINGS ", false},
        {"str?ngs", "STRINGS ", true},
        {"s*s", "STRINGS ", true},
        {"*", "        ", true},
        {"?", "        ", false},
        {"* *", "PIANO 2 ", true},
        {"*2", "PIANO 2 ", true},
        {"piano ?", "PIANO 2 ", true},
        {"%*", "%FX     ", true},
        {"%*", "FX%     ", false},
        {"a*b*c", "AXBXCX  ", false},
        {"a*b*c", "AXBXC   ", true},
        {"**a", "BBA     ", true},
        // No special ".*" rule and no ";" lists here.
        {"bank.*", "BANK    ", false},
        {"a;b", "A;B     ", true},
        {"a;b*", "A       ", false},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' name '" + c.name + "'");
        const NamePattern pattern(c.pattern);
        EXPECT_EQ(pattern.Matches(c.name), c.matches);
        // The same answer from the table's text, in any slot, with names around it.
        for (const std::size_t slot : {std::size_t{0}, std::size_t{13}, std::size_t{31}}) {
            std::string text(TextCapacity, 'Z');
            text.replace(slot * NameWidth, NameWidth, c.name);
            const std::uint32_t slots = pattern.MatchingSlots(text);
            EXPECT_EQ((slots >> slot & 1u) != 0, c.matches) << "slot " << slot;
        }
    }
}

// The scan over a whole table's text gives, for every pattern and every text, what matching
// each name on its own gives: a substring is never found across two names, nor in the
// bytes past a short text's end.
TEST(NamePattern, TableScanAgreesWithEachName) {
    std::mt19937 random(20261213);
    const std::string alphabet = "abAB *?%_\x01z";
    const auto randomText = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 4000; ++round) {
        std::string pattern = randomText(1 + random() % 9);
        const std::string text = randomText(random() % (TextCapacity + 1));
        const NamePattern compiled(pattern);
        std::uint32_t expected = 0;
        for (std::size_t j = 0; j < NamesPerTable; ++j) {
            const std::size_t from = j * NameWidth;
            const std::string name = from < text.size() ? text.substr(from, NameWidth) : "";
            if (compiled.Matches(name)) expected |= 1u << j;
        }
        ASSERT_EQ(compiled.MatchingSlots(text), expected)
            << "pattern '" << pattern << "' text '" << text << "'";
    }
}

}  // namespace
}  // namespace nametables
