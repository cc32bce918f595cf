/*
 * Tests what TIniFile::WriteString puts in a file. Each table row gives the bytes before one write
 * and the exact bytes after it, and the test also checks that ReadString returns the written
 * value. Further tests show: a value before a lone CR still reads the same after later writes; a
 * new file gets its section, its key and permissions from the umask, with nothing else left in the
 * directory; and values of varied shapes read back. Values with line breaks, and names that would
 * not read back, are refused with no file changed or created.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileChecks.h"
#include "TempDir.h"
#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

namespace nametables {
namespace {

using testing::DirectoryEntries;
using testing::PermissionBits;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UmaskScope;

// One write: the file's bytes before, the section, key and value written, and the exact bytes the
// file must hold after.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

// The rows fall into four groups. An existing value has only its own bytes replaced, so text after
// it on the line goes with the old value while trailing blanks stay. A missing key is added after
// the last key line of the first matching section, ahead of comments and blank lines. A missing
// section goes at the end. A value with outer blanks, or that looks quoted, is wrapped in double
// quotes. An added line takes the file's first line ending, or CRLF when there is none, and a lone
// CR at the end is completed to CRLF first.
TEST(IniFileWrite, ChangesOnlyWhatTheKeyNeeds) {
    const WriteCase cases[] = {
        {"ValueBytesReplacedRestKept",
         "; kept\r\n[Other]\r\nDrive=/x\r\n\r\n[Path]\r\n  Drive = /old  ; not a comment  \r\n"
         "Mask=*.*\r\n",
         "Path", "Drive", "/new",
         "; kept\r\n[Other]\r\nDrive=/x\r\n\r\n[Path]\r\n  Drive = /new  \r\nMask=*.*\r\n"},
        {"LfLineEndsKept", "[Path]\nDrive=/old\nMask=*\n", "Path", "Drive", "/new",
         "[Path]\nDrive=/new\nMask=*\n"},
        {"KeyNameKeepsItsCase", "[path]\r\nDRIVE=/old\r\n", "Path", "Drive", "/new",
         "[path]\r\nDRIVE=/new\r\n"},
        {"OldQuotesReplacedWithValue", "[Path]\r\nMask = \"*.img\" \r\n", "Path", "Mask", "*.dat",
         "[Path]\r\nMask = *.dat \r\n"},
        {"EmptyValueFilledAfterEquals", "[Path]\r\nDrive=\r\nMask=*\r\n", "Path", "Drive", "/d",
         "[Path]\r\nDrive=/d\r\nMask=*\r\n"},
        {"BlankValueFilledAfterEquals", "[Path]\r\nDrive=  \r\n", "Path", "Drive", "/d",
         "[Path]\r\nDrive=/d  \r\n"},
        {"ValueEmptied", "[Path]\r\nFileName=/a/b\r\n", "Path", "FileName", "",
         "[Path]\r\nFileName=\r\n"},
        {"FileWithoutFinalLineEndStaysSo", "[Path]\r\nDrive=/old", "Path", "Drive", "/new",
         "[Path]\r\nDrive=/new"},
        {"LoneCrEndingLastValueKept", "[Path]\r\nDrive=/old\r", "Path", "Drive", "/new",
         "[Path]\r\nDrive=/new\r"},
        {"FirstOfDuplicateKeysReplaced", "[Path]\r\nDrive=/one\r\nDrive=/two\r\n", "Path", "Drive",
         "/new", "[Path]\r\nDrive=/new\r\nDrive=/two\r\n"},
        {"OtherBytesKept", "[Path]\r\nDrive=/old\r\n[\xFF]\r\nk=\xFE\x01\r\n", "Path", "Drive",
         "/\xE9", "[Path]\r\nDrive=/\xE9\r\n[\xFF]\r\nk=\xFE\x01\r\n"},

        {"KeyAddedAfterLastKeyLine",
         "[Path]\r\nDrive=/d\r\n; about masks\r\n\r\n[Other]\r\nx=1\r\n", "Path", "Mask", "*",
         "[Path]\r\nDrive=/d\r\nMask=*\r\n; about masks\r\n\r\n[Other]\r\nx=1\r\n"},
        {"KeyAddedAfterSectionLineWhenNoKeys", "[Path]\r\n; nothing yet\r\n\r\n[Other]\r\n", "Path",
         "Drive", "/d", "[Path]\r\nDrive=/d\r\n; nothing yet\r\n\r\n[Other]\r\n"},
        {"CommentedKeyIsNotTheKey", "[Path]\r\nDrive=/d\r\n;Mask=*.old\r\n", "Path", "Mask", "*",
         "[Path]\r\nDrive=/d\r\nMask=*\r\n;Mask=*.old\r\n"},
        {"KeyAddedToFirstOfDuplicateSections", "[Path]\r\nDrive=/d\r\n[PATH]\r\nMask=*.b\r\n",
         "Path", "Mask", "*.a", "[Path]\r\nDrive=/d\r\nMask=*.a\r\n[PATH]\r\nMask=*.b\r\n"},
        {"KeyAddedAfterUnendedLastLine", "[Path]\nDrive=/d", "Path", "Mask", "*",
         "[Path]\nDrive=/d\nMask=*\n"},
        {"KeyAddedAfterUnendedSectionLine", "[Path]", "Path", "Mask", "*", "[Path]\r\nMask=*\r\n"},
        {"KeyAddedAfterLoneCrCompletesItsLineEnd", "[Path]\r\nDrive=/d\r", "Path", "Mask", "*",
         "[Path]\r\nDrive=/d\r\nMask=*\r\n"},
        {"KeyAddedAfterLoneCrOfLfFile", "[Path]\nDrive=/d\r", "Path", "Mask", "*",
         "[Path]\nDrive=/d\r\nMask=*\n"},
        {"AddedLineTakesFirstLineEnding", "; lf\n[Path]\r\nDrive=/d\r\n", "Path", "Mask", "*",
         "; lf\n[Path]\r\nDrive=/d\r\nMask=*\n"},

        {"SectionAddedAtEnd", "[Other]\r\nx=1\r\n", "Path", "Drive", "/d",
         "[Other]\r\nx=1\r\n[Path]\r\nDrive=/d\r\n"},
        {"SectionAddedAfterTrailingBlankLine", "[Other]\nx=1\n\n", "Path", "Drive", "/d",
         "[Other]\nx=1\n\n[Path]\nDrive=/d\n"},
        {"SectionAddedAfterUnendedLastLine", "[Other]\nx=1", "Path", "Drive", "/d",
         "[Other]\nx=1\n[Path]\nDrive=/d\n"},
        {"SectionAddedAfterLoneCr", "[Other]\nx=1\r", "Path", "Drive", "/d",
         "[Other]\nx=1\r\n[Path]\nDrive=/d\n"},
        {"SectionAddedToFileWithoutLineEnds", "; note", "Path", "Drive", "/d",
         "; note\r\n[Path]\r\nDrive=/d\r\n"},
        {"SectionAddedToEmptyFile", "", "Path", "Drive", "/d", "[Path]\r\nDrive=/d\r\n"},

        {"LeadingBlankQuoted", "[Path]\r\nMask=*\r\n", "Path", "Mask", " *.img",
         "[Path]\r\nMask=\" *.img\"\r\n"},
        {"TrailingTabQuoted", "[Path]\r\nMask=*\r\n", "Path", "Mask", "*.img\t",
         "[Path]\r\nMask=\"*.img\t\"\r\n"},
        {"QuotedValueQuotedAgain", "[Path]\r\nMask=*\r\n", "Path", "Mask", "'*.img'",
         "[Path]\r\nMask=\"'*.img'\"\r\n"},
        {"InnerBlanksAndOddQuotesNotQuoted", "[Path]\r\nMask=*\r\n", "Path", "Mask", "a b\"",
         "[Path]\r\nMask=a b\"\r\n"},
    };
    // One directory serves every row; each row writes CONFIG.INI with its own before bytes.
    TempDir dir;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TIniFile ini(dir.Write("CONFIG.INI", c.before));
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadFileBytes(ini.FileName()), c.after);
        // Reading back checks that writer and reader agree, including on the quoting added for
        // blank-edged values.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "FALLBACK"), c.value);
    }
}

// Each of these writes adds a line after the lone CR. Left alone, that CR would join the next line
// to Drive's, which under the read rules would read "/d\rMask=*.img"; completing it to CRLF keeps
// "/d".
TEST(IniFileWrite, ValueBeforeLoneCrReadsTheSameAfterOtherWrites) {
    TempDir dir;
    TIniFile ini(dir.Write("CONFIG.INI", "[Path]\r\nDrive=/d\r"));
    EXPECT_EQ(ini.ReadString("Path", "Drive", "FALLBACK"), "/d");
    ini.WriteString("Path", "Mask", "*.img");
    ini.WriteString("Other", "Key", "1");
    ini.WriteString("Path", "Directory", "/d/x");
    EXPECT_EQ(ini.ReadString("Path", "Drive", "FALLBACK"), "/d");
    EXPECT_EQ(ini.ReadString("Path", "Mask", "FALLBACK"), "*.img");
    EXPECT_EQ(ini.ReadString("Path", "Directory", "FALLBACK"), "/d/x");
    EXPECT_EQ(ini.ReadString("Other", "Key", "FALLBACK"), "1");
}

TEST(IniFileWrite, NewFileHasSectionAndKeyWithPermissionsFromUmask) {
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        UmaskScope umask(c.umask);
        TIniFile ini(dir / "CONFIG.INI");
        ini.WriteString("Path", "Drive", "/");
        EXPECT_EQ(ReadFileBytes(ini.FileName()), "[Path]\r\nDrive=/\r\n");
        EXPECT_EQ(PermissionBits(ini.FileName()), c.expected);
        // Only CONFIG.INI is in the directory, so writing the new file left no other file behind.
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
    }
}

TEST(IniFileWrite, ValuesReadBackAsWritten) {
    const std::string values[] = {
        std::string(3000, 'x') + "end",  // longer than any fixed read buffer
        " /leading blank",
        "trailing blank ",
        "\"quoted\"",
        "'",
        "",
        "a;b=c [d]",
        "\x01\x7F\xFF",
    };
    TempDir dir;
    TIniFile ini(dir / "CONFIG.INI");
    for (const std::string& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        // Writing Mask after Directory makes the file be read and written again with Directory's
        // line in it, so each value must also survive being carried through a later write.
        ini.WriteString("Path", "Directory", value);
        ini.WriteString("Path", "Mask", "*");
        EXPECT_EQ(ini.ReadString("Path", "Directory", "FALLBACK"), value);
        EXPECT_EQ(ini.ReadString("Path", "Mask", "FALLBACK"), "*");
    }
}

TEST(IniFileWrite, LineBreakInValueRefusedAndFileUnchanged) {
    const std::string before = "[Path]\r\nDrive=/d\r\n";
    // A CR or LF in a value would split its line, so the value could not read back.
    for (const char* value : {"a\rb", "a\nb", "\r\n", "end\n"}) {
        SCOPED_TRACE(::testing::PrintToString(value));
        TempDir dir;
        TIniFile ini(dir.Write("CONFIG.INI", before));
        try {
            ini.WriteString("Path", "Drive", value);
            // Reached only when WriteString returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // The Error names the file being written.
            EXPECT_EQ(error.Path(), ini.FileName());
        }
        EXPECT_EQ(ReadFileBytes(ini.FileName()), before);

        TIniFile absent(dir / "NEW.INI");
        // A file that does not exist yet is not created by the refused write, as the directory
        // listing then shows.
        EXPECT_THROW(absent.WriteString("Path", "Drive", value), Error);
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CONFIG.INI"});
    }
}

// Each name would read back as something else: ']' closes a section name, line breaks end the
// line, outer blanks are dropped, '=' splits a key, and ';' or '[' opens a comment or a section
// line.
TEST(IniFileWrite, NamesThatWouldNotReadBackRefused) {
    const struct {
        const char* section;
        const char* key;
    } cases[] = {{"Pa]th", "Drive"}, {"Path\n", "Drive"}, {" Path", "Drive"}, {"Path", "Dri=ve"},
                 {"Path", ";Drive"}, {"Path", "[Drive"},  {"Path", "Drive "}, {"Path", "Dr\rive"}};
    TempDir dir;
    TIniFile ini(dir / "CONFIG.INI");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_THROW(ini.WriteString(c.section, c.key, "x"), Error);
    }
    // The directory stays empty, so each refusal comes before the file is created.
    EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
}

}  // namespace
}  // namespace nametables
