/*
 * Checks ListingFile, which opens the listing path when it is constructed, emptying it, and then
 * takes whole records through AppendRecord until Close or its destructor. Records are gathered in
 * a bounded buffer and written in large pieces, so small records reach the file only at Close. The
 * path is refused when it is no regular file, or when it is a link owned by someone other than the
 * user or the directory's owner. Write faults installed through InstalledWriteFaults stop the file
 * at a chosen byte or at the close; the file must then be cut back to its last whole record, and
 * one Error must name the path and the reason.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "FailingWrites.h"
#include "TempDir.h"
#include "listing/ListingFile.h"
#include "listing/WriteListing.h"
#include "platform/core/Error.h"

namespace nametables {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

using Records = std::vector<std::string>;

// The reason every parameterized failure case expects, since those faults set no errnum;
// ReasonFollowsTheFailure sets EIO and gets that text instead.
constexpr std::string_view NoSpace = "No space left on device";

// Records of different lengths, each with bytes of its own so that a misplaced cut shows.
std::vector<std::string> MakeRecords(std::size_t count, std::size_t baseSize) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < count; ++i) {
        // Lengths run baseSize, baseSize + 37, up to baseSize + 370, and repeat every 11 records:
        // with baseSize 300, records 0, 1 and 2 are 300, 337 and 374 bytes, 1011 in all. The
        // filler letter cycles every 26 records.
        std::string record(baseSize + 37 * (i % 11), static_cast<char>('a' + i % 26));
        record.back() = '\n';
        record[0] = static_cast<char>(0x80 + i % 100);  // bytes above 0x7F go as they are
        records.push_back(record);
    }
    return records;
}

// Concatenates the first count records, which are the bytes a file must hold when exactly those
// were kept; count must not exceed records.size().
std::string Joined(const std::vector<std::string>& records, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) joined += records[i];
    return joined;
}

TEST(ListingFile, RecordsLandByteForByte) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    std::string first, second;
    // The first record holds bytes above 0x7F, a blank name and an empty name, so any conversion
    // or separator that ListingFile added would show in the comparison below.
    WriteListing(first, "Content of  one",
                 {{std::vector<std::string_view>{"\xe9t\xe9", "  ", ""}, {}, {}, {}}});
    WriteListing(second, "Content of  two", {});

    ListingFile listing(path);
    EXPECT_EQ(listing.Path(), path);
    listing.AppendRecord(first);
    listing.AppendRecord(second);
    listing.Close();
    // The file is the two records joined, with nothing between them or after them.
    EXPECT_EQ(ReadFileBytes(path), first + second);
}

TEST(ListingFile, OpeningEmptiesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.Write("LIST.TXT", std::string(100000, 'x'));
    // Construction alone empties the 100000 bytes already there; this does not wait for the first
    // record or for Close.
    ListingFile listing(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);  // before any record
    listing.AppendRecord("new\r\n");
    listing.Close();
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
}

TEST(ListingFile, ListingWithoutRecordsIsAnEmptyFile) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    // A temporary that is opened and closed at once still leaves a regular file of size zero at
    // the path.
    ListingFile(path).Close();
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(ListingFile, LinkToAFileWritesTheFile) {
    TempDir dir;
    const std::string target = dir.Write("real.txt", "old");
    const std::string link = dir / "LIST.TXT";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ListingFile listing(link);
    listing.AppendRecord("rec\r\n");
    listing.Close();
    // The link is written through, not replaced: it stays a link, and its target's old three bytes
    // give way to the record.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "rec\r\n");
}

// LIST.TXT in a shared directory may be a link someone else planted there: it is followed
// only when it belongs to the user or to the directory's owner, else nothing is written.
TEST(ListingFile, LinkOwnedByAnotherUserIsRefused) {
    // Giving a link or a directory to another uid needs chown rights, so this test runs only as
    // root, and uid 0 is also the user in the cases.
    if (::geteuid() != 0) GTEST_SKIP() << "giving links to another user needs root";
    constexpr uid_t Nobody = 65534;
    const struct {
        const char* name;
        uid_t directoryOwner;
        uid_t linkOwner;
        bool targetExists;
        bool followed;
    } cases[] = {
        {"LinkOfAnotherUser", 0, Nobody, true, false},
        {"DanglingLinkOfAnotherUser", 0, Nobody, false, false},
        {"LinkOfTheDirectorysOwner", Nobody, Nobody, true, true},
        {"LinkOfTheUser", Nobody, 0, true, true},
    };
    // Case by case, the user is 0. A link owned by Nobody in a directory of 0 is refused, whether
    // or not its target exists. A link owned by Nobody in Nobody's directory is followed, since
    // its owner is the directory's owner. A link owned by 0 is followed whoever owns the
    // directory.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string shared = dir.MakeDir("shared");
        ASSERT_EQ(::chown(shared.c_str(), c.directoryOwner, c.directoryOwner), 0);
        const std::string target = dir / "precious";
        if (c.targetExists) dir.Write("precious", "precious");
        const std::string link = shared + "/LIST.TXT";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        // lchown gives the link itself its owner; chown would change the target's owner.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        if (c.followed) {
            ListingFile listing(link);
            listing.AppendRecord("rec\r\n");
            listing.Close();
            EXPECT_EQ(ReadFileBytes(target), "rec\r\n");
        } else {
            // The refusal comes from the constructor, and its message names the link's path, not
            // the target's.
            if (const auto error = testing::ExpectError([&] { ListingFile listing(link); })) {
                EXPECT_EQ(std::string(error->what()), link + ": is a link owned by another user");
            }
            // Nothing reached the target: an existing one keeps its bytes, and no file was created
            // through a dangling link.
            if (c.targetExists) {
                EXPECT_EQ(ReadFileBytes(target), "precious");
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
        }
        // In every case the link is left as a link.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

TEST(ListingFile, RecordsGoToTheFileInFewWrites) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    std::uint64_t writes = 0;
    // Records the size of a file with four full tables, as many as a large export makes.
    const std::vector<std::string> records = MakeRecords(2000, 1800);
    const std::string all = Joined(records, records.size());

    const testing::InstalledWriteFaults counting({.writeCalls = &writes});
    ListingFile listing(path);
    // Records 0 to 9 are 18000 + 37 × 45 = 19665 bytes, which is more than 16 KiB, and none of
    // them has been written, so the buffer holds at least that much before its first write.
    for (std::size_t i = 0; i < 10; ++i) listing.AppendRecord(records[i]);
    EXPECT_EQ(writes, 0u) << "small records are buffered, not written one by one";
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    for (std::size_t i = 10; i < records.size(); ++i) listing.AppendRecord(records[i]);
    listing.Close();
    EXPECT_EQ(ReadFileBytes(path), all);
    // All 2000 records make 3600000 + 369667 = 3969667 bytes; two or more writes show that the
    // buffer never held the whole listing.
    EXPECT_GE(writes, 2u) << "the buffer is bounded, not the whole listing";
    // The bound is 3969667 / 16384 + 1 = 243 writes, which allows an average write of about 16
    // KiB.
    EXPECT_LE(writes, all.size() / (16 * 1024) + 1) << "writes of at least 16 KiB";
}

TEST(ListingFile, PathThatIsNoRegularFileIsRefused) {
    TempDir dir;
    const std::string directory = dir.MakeDir("LIST.TXT");
    const std::string plain = dir.Write("plain", "keep");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToDirectory = dir / "link";
    ASSERT_EQ(::symlink(directory.c_str(), linkToDirectory.c_str()), 0);

    struct Case {
        const char* what;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"directory in the way", directory, ErrorText(EISDIR)},
        {"link to a directory", linkToDirectory, ErrorText(EISDIR)},
        {"under a regular file", plain + "/LIST.TXT", ErrorText(ENOTDIR)},
        {"in a missing directory", dir / "missing/LIST.TXT", ErrorText(ENOENT)},
        // Opening a FIFO for writing would wait for a reader: refused without opening.
        {"FIFO", fifo, "not a regular file"},
        {"device", "/dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each path raises, at construction, an Error naming that path with the listed reason; the
        // FIFO and the device get a reason of their own rather than an errno text.
        testing::ExpectError([&] { ListingFile listing(c.path); }, c.path, c.reason);
    }
    // Nothing in the way was replaced or emptied: the directory remains, the regular file keeps
    // its four bytes, and the FIFO is still a FIFO.
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_EQ(ReadFileBytes(plain), "keep");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

// A listing that fails somewhere while taking `records`: the file must hold exactly the
// records before the failure, and one Error must name the file and the reason.
struct FailureCase {
    const char* name;
    std::size_t recordCount;
    std::size_t recordSize;
    // Where the file stops taking bytes, from the record sizes; nullopt: it never stops.
    std::optional<std::uint64_t> (*limit)(const Records& records);
    bool failClose;
    // How many whole records the file must hold after the failure; a value below recordCount, or
    // failClose, means an Error is expected.
    std::size_t recordsKept;
};

// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ListingFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ListingFileFailure, KeepsWholeRecordsAndReportsOnce) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    const std::vector<std::string> records = MakeRecords(c.recordCount, c.recordSize);

    // Close faults only when failClose is set; bytesBeforeFailure comes from the case's limit,
    // computed over the actual record sizes, or is none.
    const testing::InstalledWriteFaults faults(
        {.failAt = c.failClose ? std::optional(WriteStep::Close) : std::nullopt,
         .bytesBeforeFailure = c.limit(records)});
    ListingFile listing(path);
    std::size_t appended = 0;
    // RaisedError gives the Error thrown by the lambda, if any. appended stops at the record whose
    // AppendRecord raised, or equals records.size() when every record was taken.
    const std::optional<Error> error = testing::RaisedError([&] {
        for (; appended < records.size(); ++appended) listing.AppendRecord(records[appended]);
        listing.Close();
    });
    if (error) {
        EXPECT_EQ(std::string(error->what()), path + ": " + std::string(NoSpace));
    }
    // A file that takes exactly its limit is no failure: in ExactlyAtTheEnd the limit is the 1011
    // bytes of all three records, so all three are kept and no Error comes.
    const bool expectFailure = c.failClose || c.recordsKept < records.size();
    EXPECT_EQ(error.has_value(), expectFailure);
    // The file is cut back to whole records: in InsideTheSecondRecord the limit is 300 + 10 bytes,
    // and the 10 bytes of the second record that got in are removed, which leaves the first
    // record's 300.
    EXPECT_EQ(ReadFileBytes(path), Joined(records, c.recordsKept));

    if (expectFailure) {
        // Closed by the failure: a cleanup step's Close() is quiet, a further record is refused.
        EXPECT_NO_THROW(listing.Close());
        // When the failure came at Close, every record was already appended, so none is left to
        // try.
        if (appended < records.size()) {
            testing::ExpectError([&] { listing.AppendRecord(records[appended]); });
        }
        EXPECT_EQ(ReadFileBytes(path), Joined(records, c.recordsKept));
    }
}

std::uint64_t SizeOf(const std::vector<std::string>& records, std::size_t count) {
    return Joined(records, count).size();
}

// Small records all wait in the buffer until Close(); large ones go out while appending.
INSTANTIATE_TEST_SUITE_P(
    Points, ListingFileFailure,
    ::testing::Values(
        FailureCase{"BeforeTheFirstRecord", 3, 300,
                    [](const Records&) -> std::optional<std::uint64_t> { return 0; }, false, 0},
        FailureCase{
            "InsideTheSecondRecord", 3, 300,
            [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 1) + 10; },
            false, 1},
        FailureCase{
            "OneByteShortOfTheSecondRecord", 3, 300,
            [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 2) - 1; },
            false, 1},
        FailureCase{"AtARecordBoundary", 3, 300,
                    [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 2); },
                    false, 2},
        FailureCase{"ExactlyAtTheEnd", 3, 300,
                    [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 3); },
                    false, 3},
        FailureCase{"AtTheClose", 3, 300,
                    [](const Records&) -> std::optional<std::uint64_t> { return std::nullopt; },
                    true, 3},
        FailureCase{
            "InsideALaterBufferWhileAppending", 200, 1800,
            [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 150) + 900; },
            false, 150},
        FailureCase{"AtABoundaryWhileAppending", 200, 1800,
                    [](const Records& r) -> std::optional<std::uint64_t> { return SizeOf(r, 77); },
                    false, 77},
        FailureCase{"AtTheCloseAfterManyWrites", 200, 1800,
                    [](const Records&) -> std::optional<std::uint64_t> { return std::nullopt; },
                    true, 200}),
    [](const ::testing::TestParamInfo<FailureCase>& point) {
        // The case name becomes the test's suffix, as in
        // Points/ListingFileFailure.KeepsWholeRecordsAndReportsOnce/AtTheClose.
        return std::string(point.param.name);
    });

TEST(ListingFile, DestructorKeepsTheBufferedRecords) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    {
        ListingFile listing(path);
        listing.AppendRecord("one\r\n");
        listing.AppendRecord("two\r\n");
    }
    // Leaving the scope without Close still writes both buffered records.
    EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\n");
}

TEST(ListingFile, DestructorCutsBackQuietlyOnFailure) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    // With 7 bytes allowed, "one\r\n" (5 bytes) fits and "two\r\n" stops after 2 of its 5 bytes;
    // the destructor raises nothing and cuts the file back to the first record.
    EXPECT_NO_THROW({
        const testing::InstalledWriteFaults faults({.bytesBeforeFailure = 7});
        ListingFile listing(path);
        listing.AppendRecord("one\r\n");
        listing.AppendRecord("two\r\n");
    });
    EXPECT_EQ(ReadFileBytes(path), "one\r\n");
}

TEST(ListingFile, ReasonFollowsTheFailure) {
    TempDir dir;
    const std::string path = dir / "LIST.TXT";
    const testing::InstalledWriteFaults faults({.errnum = EIO, .bytesBeforeFailure = 0});
    ListingFile listing(path);
    listing.AppendRecord("one\r\n");
    // The record is only buffered, so the fault shows at Close; Path and Reason are kept apart,
    // and the reason follows the fault's errnum.
    if (const std::optional<Error> error = testing::ExpectError([&] { listing.Close(); })) {
        EXPECT_EQ(error->Path(), path);
        EXPECT_EQ(error->Reason(), ErrorText(EIO));
    }
}

}  // namespace
}  // namespace nametables
