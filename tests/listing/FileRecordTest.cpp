// The record of a file: its caption line from the path, its tables from the scan, and the
// one rule for a file that vanished from a directory's list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "ExpectError.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "listing/FileRecord.h"
#include "platform/core/Error.h"

namespace nametables {
namespace {

using testing::ByteBuilder;
using testing::TempDir;

TEST(FileRecord, CaptionNamesTheFileNamePartOrTheWholePath) {
    const struct {
        std::string path;
        CaptionName name;
        std::string caption;
    } cases[] = {
        {"/banks/bank01.img", CaptionName::FileNamePart, "Content of  bank01.img"},
        {"bank01.img", CaptionName::FileNamePart, "Content of  bank01.img"},
        {"a:b/c:d.img", CaptionName::FileNamePart, "Content of  c:d.img"},
        {"/banks/z\xE9ro.img", CaptionName::FileNamePart, "Content of  z\xE9ro.img"},
        {"/banks/", CaptionName::FileNamePart, "Content of  "},
        {"/banks/bank01.img", CaptionName::WholePath, "Content of  /banks/bank01.img"},
        {"bank01.img", CaptionName::WholePath, "Content of  bank01.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecordCaption(c.path, c.name), c.caption);
        std::string out = "before\r\n";
        WriteFileRecord(out, c.path, {}, c.name);
        EXPECT_EQ(out, "before\r\n" + c.caption + "\r\n\r\n\r\n");
    }
}

// Each table the scan found fills its column in order; the names go as the scan gave them,
// blanks and short names included.
TEST(FileRecord, TablesFillTheColumnsInOrder) {
    std::string firstText;
    for (int j = 1; j <= 32; ++j) firstText += ByteBuilder::Name("ONE", j);
    // Sixteen names with blanks on both sides, then a short one and empty ones.
    std::string secondText;
    for (int j = 1; j <= 16; ++j) secondText += "  s     ";
    secondText += "ab";
    std::string out;
    WriteFileRecord(out, "/d/two.img",
                    FileContents{SystemNames(firstText), SystemNames(secondText)});
    EXPECT_TRUE(
        out.starts_with("Content of  two.img\r\n\r\nSystem A\r\n\r\n"
                        "01 ONE---01  07 ONE---07  13 ONE---13  19 ONE---19  "
                        "25 ONE---25  31 ONE---31  \r\n"))
        << out;
    EXPECT_NE(out.find("System B\r\n\r\n01   s       07   s       13   s     "), std::string::npos)
        << out;
    EXPECT_NE(out.find("\r\n05   s       11   s       17       ab  23" + std::string(11, ' ') +
                       "29" + std::string(11, ' ') + "\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("System C"), std::string::npos);
    EXPECT_TRUE(out.ends_with("\r\n\r\n\r\n"));
}

// A file of a directory's list that has gone since the list was read (or whose directory
// has) gives nothing; a file still there gives its tables, and one that cannot be scanned
// raises.
TEST(FileRecord, ListedFileThatVanishedGivesNothing) {
    const TempDir dir;
    const std::string bank =
        dir.Write("bank.img", ByteBuilder().Filler(300).FullTable("BANK").String());
    const std::string plain = dir.Write("plain", "x");

    const std::optional<FileContents> found = ScanListedFile(bank);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, ScanContents(bank));

    EXPECT_FALSE(ScanListedFile(dir / "gone.img").has_value());
    EXPECT_FALSE(ScanListedFile(plain + "/under-a-file.img").has_value());
    EXPECT_FALSE(ScanListedFile(dir / "gone/dir.img").has_value());

    const std::string blocked = dir.MakeDir("blocked.img");
    testing::ExpectError([&] { ScanListedFile(blocked); }, blocked, ErrorText(EISDIR));
}

}  // namespace
}  // namespace nametables
