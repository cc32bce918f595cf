#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "BombArchives.h"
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
        // Found by its directory at the end, as a self-extracting zip is.
        {"zip after 30 000 other bytes", std::string(30000, '.') + make("zip", "")},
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
        // The magic number of a binary cpio, in either byte order, is all libarchive asks.
        {"bank led by binary cpio magic", "\xC7\x71" + BankBytes("CPIO")},
        {"bank led by big-endian binary cpio magic", "\x71\xC7" + BankBytes("CPIO")},
        {"bank led by binary cpio magic, a zip end record in its tail",
         "\xC7\x71" + BankBytes("CPIO") + "PK\x05\x06" + std::string(18, 'x')},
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

// One entry of a binary cpio in the byte order of `little`: its 26-byte header, its name
// with a NUL and its data, each padded to an even length.
std::string BinaryCpioEntry(bool little, std::string_view name, std::string_view data,
                            unsigned mode) {
    std::string entry;
    const auto Put = [&](unsigned value) {
        const char low = static_cast<char>(value & 0xFF);
        const char high = static_cast<char>(value >> 8 & 0xFF);
        entry += little ? std::string{low, high} : std::string{high, low};
    };
    Put(070707);
    for (const unsigned field : {0U, 1U, mode, 0U, 0U, 1U, 0U, 0U, 0U}) Put(field);  // to mtime
    Put(static_cast<unsigned>(name.size() + 1));
    Put(static_cast<unsigned>(data.size() >> 16));
    Put(static_cast<unsigned>(data.size() & 0xFFFF));
    entry += name;
    entry += '\0';
    if (entry.size() % 2 != 0) entry += '\0';
    entry += data;
    if (entry.size() % 2 != 0) entry += '\0';
    return entry;
}

TEST(ArchiveReader, BinaryCpioIsReadInEitherByteOrder) {
    TempDir dir;
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const std::string archive = BinaryCpioEntry(little, "disks/one.img", BankBytes("ONE"), 0100644) +
                                    BinaryCpioEntry(little, "TRAILER!!!", "", 0);
        const ReadResult result = ReadFile(dir.Write("old.cpio", archive));
        ASSERT_FALSE(result.error) << result.error->what();
        EXPECT_FALSE(result.own);
        EXPECT_EQ(result.members.names, std::vector<std::string>{"disks/one.img"});
        EXPECT_EQ(result.members.contents, std::vector<FileContents>{BankContents("ONE")});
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

// Where skipping a member decompresses it, the reader gives up once the budget is spent,
// before the skip that would pass it; where an archive's directory leads past a member, no
// budget is spent at all.
TEST(ArchiveReader, SkippingPastTheBudgetAbandonsOnlyWhereItDecompresses) {
    const std::vector<ArchivedFile> files = {
        {"one.img", BankBytes("ONE"), false},
        {"big.dat", std::string(3u << 20, '\0'), false},
        {"two.img", BankBytes("TWO"), false},
    };
    struct Case {
        std::string name;
        ArchiveKind kind;
        bool abandoned;
    };
    const std::vector<Case> cases = {
        {"tar.gz", {"pax", "gzip", "", ""}, true},
        {"cpio.xz", {"newc", "xz", "", ""}, true},
        {"7z", {"7zip", "", "", ""}, true},
        {"zip", {"zip", "", "", ""}, false},
        {"tar", {"pax", "", "", ""}, false},
        {"iso9660", {"iso9660", "", "", ""}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("archive", testing::WriteArchive(c.kind, files));
        const ReadResult result = ReadFile(path, "*.img", 2u << 20);
        if (c.abandoned) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(std::string(result.error->what()), path + ": too much data to skip");
            EXPECT_EQ(result.members.names, std::vector<std::string>{"one.img"});
        } else {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(result.members.names, (std::vector<std::string>{"one.img", "two.img"}));
        }
    }
}

TEST(ArchiveReader, BombInAZipIsPassedByItsDirectoryAndAbandonsATarGz) {
    constexpr std::uint64_t Zeros = 1536ull << 20;  // past the budget of 1 GiB
    TempDir dir;
    const std::string zip = dir.Write(
        "bomb.zip", testing::WriteZip({{"one.img", BankBytes("ONE"), 0},
                                       {"bomb.img", "", Zeros},
                                       {"two.img", BankBytes("TWO"), 0}}));
    const ReadResult fromZip = ReadFile(zip);
    EXPECT_FALSE(fromZip.error);
    EXPECT_EQ(fromZip.members.names,
              (std::vector<std::string>{"one.img", "bomb.img", "two.img"}));
    EXPECT_EQ(fromZip.members.contents[1], FileContents{});

    const std::string tarGz = dir.Write(
        "bomb.tar.gz", testing::WriteBombTarGz({{"one.img", BankBytes("ONE"), false}},
                                               "bomb.img", Zeros,
                                               {{"two.img", BankBytes("TWO"), false}}));
    const ReadResult fromTarGz = ReadFile(tarGz);
    ASSERT_TRUE(fromTarGz.error);
    EXPECT_EQ(fromTarGz.error->Reason(), "too much data to skip");
    EXPECT_EQ(fromTarGz.members.names, (std::vector<std::string>{"one.img", "bomb.img"}));
}

// Below the budget, the same tar.gz is read to its end: the pieces of its stream join up.
TEST(ArchiveReader, StreamOfSeveralGzipMembersIsOneArchive) {
    TempDir dir;
    const std::string path = dir.Write(
        "pieces.tar.gz",
        testing::WriteBombTarGz({{"one.img", BankBytes("ONE"), false}}, "zeros.img",
                                2 * testing::BombPiece, {{"two.img", BankBytes("TWO"), false}}));
    const ReadResult result = ReadFile(path);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.members.names,
              (std::vector<std::string>{"one.img", "zeros.img", "two.img"}));
}

// Every cut of every kind: never a crash, the members given are the first ones of the whole
// archive, and a cut that leaves a member's header but not its data is an error, not a
// shorter member.
TEST(ArchiveReader, CutArchivesGiveTheirFirstMembersOrAnError) {
    const auto make = [](std::string format, std::string filter) {
        return testing::WriteArchive(ArchiveKind{format, filter, "", ""}, TwoBanks);
    };
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"zip", make("zip", "")},     {"tar", make("pax", "")},
        {"tar.gz", make("pax", "gzip")}, {"cpio", make("cpio", "")},
        {"7z", make("7zip", "")},     {"lha", testing::WriteLhaArchive({TwoBanks[1], TwoBanks[3]})},
    };
    const std::vector<std::string> whole = {"banks/one.img", "two.img"};
    TempDir dir;
    for (const auto& [name, bytes] : kinds) {
        // Every length through the first header, then a spread of lengths to the end.
        for (std::size_t cut = 0; cut < bytes.size(); cut += cut < 160 ? 1 : 1 + cut % 29) {
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            const ReadResult result = ReadFile(dir.Write("cut", bytes.substr(0, cut)));
            const auto& names = result.members.names;
            ASSERT_LE(names.size(), whole.size());
            EXPECT_TRUE(std::equal(names.begin(), names.end(), whole.begin()));
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(result.members.contents[i],
                          i == 0 ? BankContents("ONE") : BankContents("TWO"));
            }
            if (result.own) {
                EXPECT_TRUE(names.empty());
            }
        }
    }
    // Cut inside the first member's data: the archive is read as one and said to be damaged.
    const std::string tarGz = make("pax", "gzip");
    const ReadResult cut = ReadFile(dir.Write("cut.tar.gz", tarGz.substr(0, tarGz.size() / 2)));
    EXPECT_FALSE(cut.own);
    EXPECT_TRUE(cut.error || !cut.members.failures.empty());
}

TEST(ArchiveReader, DamagedOrUnsupportedMemberIsReportedAndTheNextRead) {
    TempDir dir;
    // A zip whose first member's deflated data is overwritten, then one whose first member
    // claims a method libarchive does not have.
    std::string damaged =
        testing::WriteZip({{"one.img", BankBytes("ONE"), 0}, {"two.img", BankBytes("TWO"), 0}});
    const std::size_t data = 30 + std::string("one.img").size();
    for (std::size_t i = data + 10; i < data + 40; ++i) damaged[i] = '\xFF';
    std::string unsupported =
        testing::WriteZip({{"one.img", BankBytes("ONE"), 0}, {"two.img", BankBytes("TWO"), 0}});
    unsupported[8] = 97;  // the local header's method
    unsupported[unsupported.find("PK\x01\x02") + 10] = 97;  // and the directory's
    // An lha member whose stored bytes no longer match their CRC.
    std::string badCrc = testing::WriteLhaArchive({TwoBanks[1], TwoBanks[3]});
    badCrc[24 + std::string("banks/one.img").size() + 5] ^= 0x20;

    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> after;  // what is read after the member
    };
    // libarchive cannot go on after deflated data it cannot inflate, even through the zip's
    // directory: the rest of that archive is lost, the walk goes on with the next file.
    const std::vector<Case> cases = {
        {"damaged.zip", damaged, {}},
        {"unsupported.zip", unsupported, {"two.img"}},
        {"crc.lzh", badCrc, {"two.img"}},
    };
    for (const auto& [name, bytes, after] : cases) {
        SCOPED_TRACE(name);
        const ReadResult result = ReadFile(dir.Write(name, bytes));
        EXPECT_FALSE(result.error) << result.error->what();
        ASSERT_EQ(result.members.failures.size(), 1u);
        EXPECT_TRUE(result.members.failures[0].starts_with(
            name == "crc.lzh" ? "banks/one.img: " : "one.img: "))
            << result.members.failures[0];
        EXPECT_EQ(result.members.names, after);
    }
}

}  // namespace
}  // namespace nametables
