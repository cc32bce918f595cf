#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "ExpectError.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "archive/ArchiveReader.h"
#include "platform/core/Error.h"

namespace nametables {
namespace {

using testing::ArchivedFile;
using testing::ArchiveKind;
using testing::ByteBuilder;
using testing::TempDir;

// What an archive gave, member by member, failures as "!name: reason".
struct Collected : MemberSink {
    std::vector<std::string> names;
    std::vector<FileContents> contents;
    std::vector<std::string> failures;

    void Member(std::string_view name, const FileContents& found) override {
        names.emplace_back(name);
        contents.push_back(found);
    }
    void MemberFailure(std::string_view name, std::string_view reason) override {
        failures.push_back(std::string(name) + ": " + std::string(reason));
    }
};

// A data file with one full table of names starting with `prefix`.
std::string BankBytes(std::string_view prefix) {
    return ByteBuilder().Filler(300).FullTable(prefix).Filler(500).String();
}

FileContents BankContents(std::string_view prefix) {
    return ScanBytes(ByteBuilder().Filler(300).FullTable(prefix).Filler(500).Data());
}

struct ReadResult {
    std::optional<FileContents> own;  // the file's own tables, when it is no archive
    Collected members;
    std::optional<Error> error;
};

ReadResult ReadFile(const std::string& path, std::string_view mask = "*.img",
                    std::uint64_t budget = SkipBudget) {
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    struct stat info {};
    ::fstat(fd, &info);
    ArchiveReader reader(mask, budget);
    try {
        result.own = reader.Read(fd, info.st_size, path, result.members);
    } catch (const Error& error) {
        result.error = error;
    }
    ::close(fd);
    return result;
}

// Two banks, one in a folder, a text file and a folder the mask leaves out.
const std::vector<ArchivedFile> TwoBanks = {
    {"banks/", "", true},
    {"banks/one.img", BankBytes("ONE"), false},
    {"notes.txt", BankBytes("TXT"), false},
    {"two.img", BankBytes("TWO"), false},
};

TEST(ArchiveReader, EachKindGivesItsMatchingMembersInOrder) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    const auto make = [](std::string format, std::string filter, std::string options = {}) {
        return testing::WriteArchive(ArchiveKind{format, filter, options, ""}, TwoBanks);
    };
    const std::vector<Case> cases = {
        {"zip (deflate)", make("zip", "")},
        {"zip (stored)", make("zip", "", "zip:compression=store")},
        {"tar", make("pax", "")},
        {"tar.gz", make("pax", "gzip")},
        {"tar.bz2", make("ustar", "bzip2")},
        {"tar.xz", make("gnutar", "xz")},
        {"tar.zst", make("pax", "zstd")},
        {"cpio", make("cpio", "")},
        {"cpio (newc, gzip)", make("newc", "gzip")},
        {"7z", make("7zip", "")},
        {"7z (stored)", make("7zip", "", "7zip:compression=store")},
        {"iso9660", make("iso9660", "", "iso9660:rockridge")},
        {"lha", testing::WriteLhaArchive({TwoBanks[1], TwoBanks[2], TwoBanks[3]})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = ReadFile(dir.Write("archive", c.bytes));
        ASSERT_FALSE(result.error) << result.error->what();
        EXPECT_FALSE(result.own);
        EXPECT_EQ(result.members.names, (std::vector<std::string>{"banks/one.img", "two.img"}));
        EXPECT_EQ(result.members.contents,
                  (std::vector<FileContents>{BankContents("ONE"), BankContents("TWO")}));
        EXPECT_TRUE(result.members.failures.empty());
    }
}

TEST(ArchiveReader, CompressedFileIsOneMemberNamedWithoutItsSuffix) {
    TempDir dir;
    for (const std::string filter : {"gzip", "bzip2", "xz", "zstd"}) {
        SCOPED_TRACE(filter);
        const std::string suffix = filter == "gzip"    ? ".gz"
                                   : filter == "bzip2" ? ".bz2"
                                   : filter == "xz"    ? ".xz"
                                                       : ".zst";
        const std::string path =
            dir.Write("bank.img" + suffix,
                      testing::WriteArchive(ArchiveKind{"raw", filter, "", ""},
                                            {{"data", BankBytes("RAW"), false}}));
        const ReadResult result = ReadFile(path, "*.img");
        ASSERT_FALSE(result.error) << result.error->what();
        EXPECT_EQ(result.members.names, std::vector<std::string>{"bank.img"});
        EXPECT_EQ(result.members.contents, std::vector<FileContents>{BankContents("RAW")});
    }
}

TEST(ArchiveReader, FilesThatAreNoArchiveAreScannedThemselves) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    // A bank whose first 512 bytes are zero reads as an empty tar to libarchive; one that
    // starts like a zip's directory or holds "PK" bytes is no zip either.
    const std::string zeroLed = ByteBuilder().Repeat(0, 1024).FullTable("ZERO").String();
    const std::vector<Case> cases = {
        {"bank", BankBytes("PLAIN")},
        {"empty file", ""},
        {"zero-led bank", zeroLed},
        {"bank with zip magic inside", "PK\x05\x06" + BankBytes("PK")},
        {"one byte", "x"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = ReadFile(dir.Write("file.img", c.bytes));
        ASSERT_FALSE(result.error) << result.error->what();
        ASSERT_TRUE(result.own);
        EXPECT_EQ(*result.own, ScanBytes(std::span(
                                   reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                   c.bytes.size())));
        EXPECT_TRUE(result.members.names.empty());
    }
}

TEST(ArchiveReader, EncryptedMemberIsReportedAndTheOthersRead) {
    TempDir dir;
    for (const std::string method : {"zipcrypt", "aes256"}) {
        SCOPED_TRACE(method);
        const std::string path = dir.Write(
            "locked.zip",
            testing::WriteArchive(ArchiveKind{"zip", "", "zip:encryption=" + method, "secret"},
                                  TwoBanks));
        const ReadResult result = ReadFile(path);
        ASSERT_FALSE(result.error) << result.error->what();
        EXPECT_TRUE(result.members.names.empty());
        EXPECT_EQ(result.members.failures,
                  (std::vector<std::string>{"banks/one.img: encrypted", "two.img: encrypted"}));
    }
}

// Members whose names are no paths to open: they are only names.
TEST(ArchiveReader, MemberNamesAreKeptAsBytes) {
    const std::vector<ArchivedFile> odd = {
        {"../up.img", BankBytes("UP"), false},
        {"/abs/olute.img", BankBytes("ABS"), false},
        {"ctl\x01\n.img", BankBytes("CTL"), false},
        {"latin\xE9.img", BankBytes("LAT"), false},
    };
    TempDir dir;
    for (const std::string format : {"pax", "zip", "cpio"}) {
        SCOPED_TRACE(format);
        const std::string path =
            dir.Write("odd", testing::WriteArchive(ArchiveKind{format, "", "", ""}, odd));
        const ReadResult result = ReadFile(path);
        ASSERT_FALSE(result.error) << result.error->what();
        std::vector<std::string> expected;
        for (const ArchivedFile& file : odd) expected.push_back(file.name);
        EXPECT_EQ(result.members.names, expected);
        EXPECT_FALSE(std::filesystem::exists(dir / "up.img"));
    }
}

}  // namespace
}  // namespace nametables
