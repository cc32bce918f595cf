#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveBytes.h"
#include "TempDir.h"
#include "archive/ArchiveReader.h"
#include "archive/DescriptorSource.h"
#include "archive/FormatSignatures.h"

namespace nametables {
namespace {

using testing::TempDir;

// Random bytes that hold none of the signatures looked for.
std::string PlainBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
    return bytes;
}

// Looks at a file as the archive reader does: its head (with what was read alongside it)
// through the descriptor source, then the signatures.
bool LooksLikeArchive(const TempDir& dir, const std::string& bytes) {
    const std::string path = dir.Write("file.bin", bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    DescriptorSource source;
    source.Reset(fd, static_cast<off_t>(bytes.size()));
    const auto head = source.Head(path);
    const bool answer =
        MayBeArchive(head, source.AfterHead(), fd, static_cast<off_t>(bytes.size()));
    ::close(fd);
    return answer;
}

// Sizes around the places where the bytes looked at move between the head, the bytes read
// with it, and separate reads: the head's end, a tail that straddles it, the ISO descriptor,
// the one-read limit.
constexpr std::size_t Sizes[] = {600,   ScanWindow - 1, ScanWindow,   ScanWindow + 1,
                                 ScanWindow + 100,      ScanWindow + 16 * 1024 + 1,
                                 34816, 40000,          64 * 1024,    64 * 1024 + 1,
                                 200000};

TEST(FormatSignatures, EndOfZipDirectoryIsSeenWhereverTheTailWasRead) {
    const TempDir dir;
    for (const std::size_t size : Sizes) {
        SCOPED_TRACE(size);
        std::string bytes = PlainBytes(size);
        EXPECT_FALSE(LooksLikeArchive(dir, bytes));
        // At the first and at the last place libarchive's search of the last 16 KiB covers.
        const std::size_t tail = std::min<std::size_t>(size, 16 * 1024);
        for (const std::size_t at : {size - tail, size - 22}) {
            std::string marked = bytes;
            std::memcpy(marked.data() + at, "PK\x05\x06", 4);
            EXPECT_TRUE(LooksLikeArchive(dir, marked)) << "signature at " << at;
        }
    }
}

TEST(FormatSignatures, IsoDescriptorIsSeenWhereverItWasRead) {
    const TempDir dir;
    for (const std::size_t size : Sizes) {
        if (size < 32768 + 2048) continue;
        SCOPED_TRACE(size);
        std::string bytes = PlainBytes(size);
        std::memcpy(bytes.data() + 32769, "CD001", 5);
        EXPECT_TRUE(LooksLikeArchive(dir, bytes));
    }
}

// The names of the members libarchive gives for `bytes` through the archive reader: none
// for a file it takes for no archive.
std::vector<std::string> MemberNamesOf(const TempDir& dir, const std::string& bytes) {
    struct Names : MemberSink {
        std::vector<std::string> names;
        void Member(std::string_view name, const FileContents&) override {
            names.emplace_back(name);
        }
        void MemberFailure(std::string_view name, std::string_view) override {
            names.emplace_back(name);
        }
    } sink;
    const std::string path = dir.Write("file.bin", bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    ArchiveReader reader("*");
    reader.Read(fd, static_cast<off_t>(bytes.size()), path, sink);
    ::close(fd);
    return sink.names;
}

constexpr std::size_t ChecksumAt = 148;

// `tar` with the checksum field of its first header set to `field`.
std::string WithChecksumField(std::string tar, std::string_view field) {
    tar.replace(ChecksumAt, 8, field);
    return tar;
}

// The sum of a tar header's first block with its checksum field counted as blanks, its bytes
// added unsigned or signed.
long HeaderSum(const std::string& tar, bool signedBytes) {
    long sum = 0;
    for (std::size_t at = 0; at < 512; ++at) {
        const char byte = at >= ChecksumAt && at < ChecksumAt + 8 ? ' ' : tar[at];
        sum += signedBytes ? static_cast<signed char>(byte) : static_cast<unsigned char>(byte);
    }
    return sum;
}

std::string OctalField(long value) {
    char field[9];
    std::snprintf(field, sizeof field, "%06lo", value);
    return std::string(field, 6) + std::string("\0 ", 2);
}

TEST(FormatSignatures, TarIsSeenByItsHeadersChecksumAndDataIsNot) {
    const TempDir dir;
    const std::vector<testing::ArchivedFile> files = {{"bank.img", PlainBytes(3000), false}};
    // A name of bytes above 0x7F makes the signed sum differ from the unsigned one.
    const std::vector<testing::ArchivedFile> highNamed = {
        {"\xC3\xA9t\xC3\xA9.img", PlainBytes(3000), false}};
    const std::string ustar = testing::WriteArchive({"ustar", "", "", ""}, highNamed);
    const long unsignedSum = HeaderSum(ustar, false);
    const long signedSum = HeaderSum(ustar, true);
    ASSERT_NE(unsignedSum, signedSum);
    std::string base256(8, '\0');
    base256[0] = '\x80';
    for (int k = 0; k < 4; ++k) base256[7 - k] = static_cast<char>(unsignedSum >> (8 * k) & 0xFF);

    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> tars = {
        {"ustar", testing::WriteArchive({"ustar", "", "", ""}, files)},
        {"gnutar", testing::WriteArchive({"gnutar", "", "", ""}, files)},
        {"pax", testing::WriteArchive({"pax", "", "", ""}, files)},
        {"v7tar", testing::WriteArchive({"v7tar", "", "", ""}, files)},
        {"ustar, high bytes in the name", ustar},
        {"checksum of signed bytes", WithChecksumField(ustar, OctalField(signedSum))},
        {"checksum after blanks",
         WithChecksumField(ustar, "  " + OctalField(unsignedSum).substr(0, 6))},
    };
    for (const Case& c : tars) {
        SCOPED_TRACE(c.name);
        // Each is a tar to libarchive itself, so the look must take it.
        ASSERT_FALSE(MemberNamesOf(dir, c.bytes).empty());
        EXPECT_TRUE(LooksLikeArchive(dir, c.bytes));
    }
    // Versions of libarchive that do not insist on octal digits there read it in base 256.
    EXPECT_TRUE(LooksLikeArchive(dir, WithChecksumField(ustar, base256)));

    std::string digitAtChecksum = PlainBytes(64 * 1024);
    digitAtChecksum.replace(ChecksumAt, 8, "0012345 ");
    const std::vector<Case> others = {
        {"checksum off by one", WithChecksumField(ustar, OctalField(unsignedSum + 1))},
        {"digits where a checksum would be", digitAtChecksum},
        {"zero block", std::string(1024, '\0') + PlainBytes(1000)},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LooksLikeArchive(dir, c.bytes));
    }
}

}  // namespace
}  // namespace nametables
