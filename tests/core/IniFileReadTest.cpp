/*
 * Reads INI text back through TIniFile: each case writes its text to a CONFIG.INI in a temporary
 * directory and asks for one key with the fallback "FALLBACK". The cases fix the reading rules.
 * Names match ignoring ASCII case only, blanks around names and values are dropped, and one
 * matching outer pair of quotes is removed. The first of duplicate keys or sections wins, and ";"
 * lines and keys before any section are skipped. A missing file gives the fallback, while a path
 * that exists but cannot be read raises an error naming it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExpectError.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace nametables {
namespace {

using testing::TempDir;

// One table row: the file's text, the section and key asked for, and the value expected.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;  // with the fallback "FALLBACK"
};

TEST(IniFileRead, FindsValuesAsWritten) {
    const ReadCase cases[] = {
        {"MissingSectionGivesFallback", "[Other]\r\nDrive=/mnt\r\n", "Path", "Drive", "FALLBACK"},
        {"MissingKeyGivesFallback", "[Path]\r\nMask=*.*\r\n", "Path", "Drive", "FALLBACK"},
        {"EmptyFileGivesFallback", "", "Path", "Drive", "FALLBACK"},
        {"EmptyValueReadsEmpty", "[Path]\r\nDrive=\r\n", "Path", "Drive", ""},
        {"BlankValueReadsEmpty", "[Path]\r\nDrive= \t \r\n", "Path", "Drive", ""},
        {"NamesIgnoreAsciiCase", "[pATH]\r\nDRIVE=/mnt\r\n", "Path", "drive", "/mnt"},
        {"NonAsciiBytesMatchOnlyThemselves", "[P\xC4]\r\nk=1\r\n", "P\xE4", "k", "FALLBACK"},
        {"BlanksAroundNamesAndValueIgnored", "  [ Path ]  \r\n \t Drive \t=  /mnt/a b \t\r\n",
         "Path", "Drive", "/mnt/a b"},
        {"DoubleQuotesRemoved", "[Path]\r\nMask=\" *.img \"\r\n", "Path", "Mask", " *.img "},
        {"SingleQuotesRemoved", "[Path]\r\nMask='*.img'\r\n", "Path", "Mask", "*.img"},
        {"OnlyOuterQuotesRemoved", "[Path]\r\nMask=\"\"a\"\"\r\n", "Path", "Mask", "\"a\""},
        {"MismatchedQuotesKept", "[Path]\r\nMask=\"*.img'\r\n", "Path", "Mask", "\"*.img'"},
        {"LoneQuoteKept", "[Path]\r\nMask=\"\r\n", "Path", "Mask", "\""},
        {"QuotedEmptyValue", "[Path]\r\nMask=\"\"\r\n", "Path", "Mask", ""},
        {"EqualsSignInValueKept", "[Path]\r\nDirectory=/a=b\r\n", "Path", "Directory", "/a=b"},
        {"FirstOfDuplicateKeysCounts", "[Path]\r\nDrive=/one\r\nDrive=/two\r\n", "Path", "Drive",
         "/one"},
        {"FirstOfDuplicateSectionsCounts", "[Path]\r\nDrive=/one\r\n[path]\r\nDrive=/two\r\n",
         "Path", "Drive", "/one"},
        {"KeyOnlyInLaterDuplicateSectionIsMissing",
         "[Path]\r\nMask=*\r\n[Other]\r\n[PATH]\r\nDrive=/two\r\n", "Path", "Drive", "FALLBACK"},
        {"CommentedKeyIgnored", "[Path]\r\n;Drive=/commented\r\n  ; Mask=x\r\n", "Path", "Drive",
         "FALLBACK"},
        {"CommentedKeyBeforeRealOne", "[Path]\r\n;Drive=/commented\r\nDrive=/real\r\n", "Path",
         "Drive", "/real"},
        {"KeyBeforeAnySectionIgnored", "Drive=/nowhere\r\n[Path]\r\n", "Path", "Drive", "FALLBACK"},
        {"KeyOfOtherSectionNotRead", "[Path]\r\nMask=*\r\n[Other]\r\nDrive=/other\r\n", "Path",
         "Drive", "FALLBACK"},
        {"LineWithoutEqualsIsNoKey", "[Path]\r\nDrive\r\n", "Path", "Drive", "FALLBACK"},
        {"LfLineEndings", "[Path]\nDrive=/mnt\nMask=*\n", "Path", "Drive", "/mnt"},
        {"LastLineWithoutEnding", "[Path]\r\nDrive=/mnt", "Path", "Drive", "/mnt"},
        {"BytesThatAreNotUtf8", "[Path]\r\nDirectory=/d\xFF\xFE\r\n", "Path", "Directory",
         "/d\xFF\xFE"},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same CONFIG.INI, so each TIniFile sees only its own case's
        // text.
        const TIniFile ini(dir.Write("CONFIG.INI", c.file));
        EXPECT_EQ(ini.ReadString(c.section, c.key, "FALLBACK"), c.expected);
    }
}

TEST(IniFileRead, MissingFileGivesFallback) {
    TempDir dir;
    // A path below a regular file cannot be opened at all, yet, like the two missing paths, it is
    // expected to give the fallback.
    const std::string underFile = dir.Write("plain", "x") + "/CONFIG.INI";
    for (const std::string& path : {dir / "CONFIG.INI", dir / "absent/CONFIG.INI", underFile}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(TIniFile(path).ReadString("Path", "Drive", "C"), "C");
    }
}

TEST(IniFileRead, FileThatCannotBeReadRaisesErrorNamingIt) {
    TempDir dir;
    // A directory in place of the file exists but cannot be read as one, so the error must carry
    // the path and the EISDIR text.
    const std::string path = dir.MakeDir("CONFIG.INI");
    testing::ExpectError([&] { TIniFile(path).ReadString("Path", "Drive", "C"); }, path,
                         ErrorText(EISDIR));
}

}  // namespace
}  // namespace nametables
