#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "TempDir.h"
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

}  // namespace
}  // namespace nametables
