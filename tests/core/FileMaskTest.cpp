/*
 * Checks FileMask against one table of mask, name and expected result, and checks NameLess against
 * a list of names in their required order. The table is run in the starting locale, then under
 * C.UTF-8 and C, so any match that changed with the locale fails. The rules it fixes include
 * ASCII-only case folding, "?" as one byte, ";" between patterns with blanks trimmed, and a
 * trailing ".*" standing for nothing, as in "bank.*" matching "bank".
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/core/FileList.h"

namespace nametables {
namespace {

struct MaskCase {
    std::string mask;
    std::string name;
    bool matches;
};

// Built once on the first call and kept, so each locale pass walks the same cases.
const std::vector<MaskCase>& MaskCases() {
    static const std::vector<MaskCase> cases = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*", "anything at all", true},
        {"bank.*", "bank", true},
        {"bank.*", "bank.dat", true},
        {"bank.*", "BANK.DAT", true},
        {"bank.*", "banker", false},
        {"bank.*", "bank.", true},
        {"*.dat", "x.dat", true},
        {"*.dat", "x.dat.bak", false},
        {"*.dat", "dat", false},
        {"*.DAT", "file.dat", true},
        {"*.dat", "FILE.DAT", true},
        {"a.*.*", "a", true},  // each ".*" at the end may stand for nothing
        {"a.*.*", "a.b", true},
        {"?", "x", true},
        {"?", "", false},
        {"?", "xy", false},
        {"??.bin", "ab.bin", true},
        {"??.bin", "a.bin", false},
        {"?.bin", "\xff.bin", true},  // "?" is one byte, not one character
        {"?.bin", "\xc3\xa9.bin", false},
        {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", true},
        {"\xc3\xa9*", "\xc3\x89T\xc3\x89", false},  // only ASCII letters fold
        {"*\xff\xfe*", "x\xff\xfe.img", true},
        {"i*", "I.dat", true},  // no Turkish dotless i, whatever the locale
        {"I*", "\xc4\xb1.dat", false},
        {"[*]*", "[*]name", true},  // brackets are ordinary bytes
        {"[*]*", "*name", false},
        {"[ab]", "a", false},
        {"a*b*c*d", "aXXbYYcZZd", true},
        {"a*b*c*d", "aXXbYYcZZ", false},
        {"*a*a*a*a*a*b", std::string(200, 'a'), false},
        {"*.txt;*.dat", "x.dat", true},
        {"*.txt;*.dat", "x.txt", true},
        {"*.txt;*.dat", "x.bin", false},
        {"  *.txt ;\t*.dat\t ", "x.dat", true},
        {" *.txt ; ", "x.txt", true},
        {"a b", "a b", true},  // blanks inside a pattern count
        {"a b", "ab", false},
        {"", "x", false},
        {";;  ;", "x", false},
        {" \t ", "x", false},
        {"*.txt;;", "x.txt", true},
    };
    return cases;
}

void ExpectAllMaskCases() {
    for (const MaskCase& c : MaskCases()) {
        SCOPED_TRACE("mask \"" + c.mask + "\" name \"" + c.name + "\"");
        EXPECT_EQ(FileMask(c.mask).Matches(c.name), c.matches);
    }
}

TEST(FileMaskTest, MatchesTheSameUnderEveryLocale) {
    ExpectAllMaskCases();
    // Without a C.UTF-8 locale the test stops after the first pass, with the locale left
    // unchanged.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    ExpectAllMaskCases();
    // Sets the C locale again so that the tests after this one do not run under C.UTF-8.
    std::setlocale(LC_ALL, "C");
    ExpectAllMaskCases();
}

// Names compare with ASCII letters folded first, and only names that are equal once folded fall
// back to raw bytes, so "A" precedes "a" and "aB" precedes "ab". "[x" comes before "A", so letters
// compare as lower case, above "[" (0x5B); bytes above 0x7F are not folded and sort after "\x7f".
TEST(NameLessTest, FoldsAsciiLettersAndBreaksTiesByRawBytes) {
    // Each name comes before the next one.
    const std::vector<std::string> ordered = {
        "",  "[x",    "A", "a",    "a.txt",    "aB",       "ab",
        "B", "b.dat", "c", "\x7f", "\xc3\x89", "\xc3\xa9", "\xff\xfe.img",
    };
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            SCOPED_TRACE("\"" + ordered[i] + "\" vs \"" + ordered[j] + "\"");
            // Every pair is checked, each name against itself included, and comparing a name with
            // itself must give false.
            EXPECT_EQ(NameLess(ordered[i], ordered[j]), i < j);
        }
    }
}

}  // namespace
}  // namespace nametables
