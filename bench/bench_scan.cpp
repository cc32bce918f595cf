// How much the scan of a file costs beyond the system calls it cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (most hold one to
// four tables in their first 20 KB, the rest are random bytes), then times in alternating
// rounds:
//   (a) ScanContents over every file;
//   (b) the floor: for every file only the calls ScanContents must make (stat, open, fstat,
//       one read of the scan window, close);
//   (c) the scan read byte by byte through positioned reads (three bytes per candidate, one
//       per step back, two per decoded character) over the first 100 files.
// (a) and (b) take turns on slices of 100 files, so that the shared machine's drift falls
// on both alike. Prints the medians, a/b and, per file, c/a; the last line is the ratio a/b.
//
// Usage: bench_scan (no arguments)
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "contents/ScanContents.h"

namespace {

using nametables::FileContents;
using nametables::ScanWindow;

constexpr std::size_t FileCount = 2000;
constexpr std::size_t FileSize = 64 * 1024;
constexpr std::size_t ByteWiseFiles = 100;
constexpr std::size_t SliceFiles = 100;  // files that (a) and (b) scan in one turn
constexpr int Rounds = 9;

// Writes the corpus; returns the paths in order. Fixed seed: every run scans the same bytes.
std::vector<std::string> MakeCorpus(const nametables::testing::TempDir& dir,
                                    std::size_t& withTables) {
    std::mt19937_64 random(20003);
    std::vector<std::string> paths;
    std::vector<std::uint8_t> bytes(FileSize);
    withTables = 0;
    for (std::size_t i = 0; i < FileCount; ++i) {
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        if (random() % 4 != 0) {  // three files in four hold tables
            ++withTables;
            const std::size_t tables = 1 + random() % 4;
            // Each table in its own slot of the first 20 000 bytes, at a random place in it.
            const std::size_t slot = 20000 / tables;
            for (std::size_t t = 0; t < tables; ++t) {
                const std::size_t at = t * slot + random() % (slot - 260);
                bytes[at] = 0x00;  // the delimiter
                for (std::size_t k = 1; k <= 256; ++k) {
                    bytes[at + k] = static_cast<std::uint8_t>('A' + random() % 26);
                }
                bytes[at + 257] = 0x00;
                bytes[at + 258] = 0xFD;
                bytes[at + 259] = 0x00;
            }
        }
        const std::string name = "file" + std::to_string(i) + ".dat";
        paths.push_back(dir.Write(
            name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    return paths;
}

// Opens a file exactly as the scanner does; -1 when it is not a readable regular file.
int OpenLikeTheScanner(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

using Paths = std::vector<std::string>::const_iterator;

std::size_t ScanAll(Paths begin, Paths end) {
    std::size_t tables = 0;
    for (Paths path = begin; path != end; ++path) tables += nametables::ScanContents(*path).size();
    return tables;
}

std::size_t Floor(Paths begin, Paths end) {
    static std::uint8_t buffer[ScanWindow];
    std::size_t bytes = 0;
    for (Paths path = begin; path != end; ++path) {
        const int fd = OpenLikeTheScanner(*path);
        if (fd < 0) continue;
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
        if (got > 0) bytes += static_cast<std::size_t>(got);
        ::close(fd);
    }
    return bytes;
}

// The scan as positioned reads of a few bytes each, with the same rules as the scanner.
FileContents ScanByteWise(int fd, std::uint64_t size) {
    const auto at = [fd](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        return ::pread(fd, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    };
    FileContents result;
    std::uint8_t b[3];
    for (std::uint64_t c = 0; c < size && c <= nametables::ScanLimit; ++c) {
        if (!at(c, b, 3) || b[0] != 0x00 || b[1] != 0xFD || b[2] != 0x00) continue;
        std::uint64_t d = 128;
        while (d <= c && at(c - d, b, 1) && b[0] != 0x00 && b[0] != 0x01) ++d;
        if (d > c) {
            if (c < 127) continue;
            d = c + 1;
        }
        std::string text;
        for (std::uint64_t k = 0; k <= d && k < 256; ++k) {
            at(c - d + 1 + k, b, 2);  // the byte and the one after it
            text += (b[0] == 0x00 || b[0] > 0x7F) ? ' ' : static_cast<char>(b[0]);
        }
        nametables::SystemNames names;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j * 8 < text.size()) names[j] = text.substr(j * 8, 8);
        }
        result.push_back(names);
        if (result.size() == nametables::TablesPerFile) break;
    }
    return result;
}

std::size_t ScanAllByteWise(const std::vector<std::string>& paths) {
    std::size_t tables = 0;
    for (const std::string& path : paths) {
        const int fd = OpenLikeTheScanner(path);
        if (fd < 0) continue;
        struct stat info {};
        ::fstat(fd, &info);
        tables += ScanByteWise(fd, static_cast<std::uint64_t>(info.st_size)).size();
        ::close(fd);
    }
    return tables;
}

// Where every timed run leaves its result, so that none is optimised away.
volatile std::size_t Sink = 0;

// The thread's CPU time, user and system: on a shared machine the wall clock also counts
// the time that other programs hold the cores.
double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
double Seconds(Work work) {
    const double start = CpuSeconds();
    Sink = Sink + work();
    return CpuSeconds() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    nametables::testing::TempDir dir;
    std::size_t withTables = 0;
    const std::vector<std::string> paths = MakeCorpus(dir, withTables);
    const std::vector<std::string> firstPaths(paths.begin(), paths.begin() + ByteWiseFiles);

    // The byte-wise reading must find what the scanner finds, or its time means nothing.
    for (const std::string& path : firstPaths) {
        const int fd = OpenLikeTheScanner(path);
        const bool same = fd >= 0 && ScanByteWise(fd, FileSize) == nametables::ScanContents(path);
        if (fd >= 0) ::close(fd);
        if (!same) {
            std::fprintf(stderr, "bench_scan: byte-wise scan differs on %s\n", path.c_str());
            return 1;
        }
    }

    const std::size_t tables = ScanAll(paths.begin(), paths.end());  // also warms the caches
    Floor(paths.begin(), paths.end());

    // The machine is shared, so its speed drifts within a round: (a) and (b) take turns on
    // each slice of the corpus, first one then the other, and each sums its own slices.
    std::vector<double> scan, floor, byteWise;
    for (int round = 0; round < Rounds; ++round) {
        double scanRound = 0;
        double floorRound = 0;
        for (std::size_t slice = 0; slice < FileCount; slice += SliceFiles) {
            const Paths begin = paths.begin() + static_cast<long>(slice);
            const Paths end = begin + static_cast<long>(SliceFiles);
            if ((slice / SliceFiles + static_cast<std::size_t>(round)) % 2 == 0) {
                scanRound += Seconds([&] { return ScanAll(begin, end); });
                floorRound += Seconds([&] { return Floor(begin, end); });
            } else {
                floorRound += Seconds([&] { return Floor(begin, end); });
                scanRound += Seconds([&] { return ScanAll(begin, end); });
            }
        }
        scan.push_back(scanRound);
        floor.push_back(floorRound);
        byteWise.push_back(Seconds([&] { return ScanAllByteWise(firstPaths); }));
    }

    const double a = Median(scan) / FileCount;
    const double b = Median(floor) / FileCount;
    const double c = Median(byteWise) / ByteWiseFiles;
    std::printf(
        "bench_scan: %zu files of %zu bytes, %zu with tables, %zu tables found; "
        "medians of %d rounds, CPU time\n",
        paths.size(), FileSize, withTables, tables, Rounds);
    std::printf("bench_scan: (a) ScanContents     %8.2f us per file\n", a * 1e6);
    std::printf("bench_scan: (b) floor            %8.2f us per file\n", b * 1e6);
    std::printf("bench_scan: (c) byte-wise pread  %8.2f us per file (first %zu files)\n", c * 1e6,
                ByteWiseFiles);
    std::printf("bench_scan: a/b %.3f, c/a per file %.0f\n", a / b, c / a);
    std::printf("bench_scan: ratio %.2f (goal <= 1.2)\n", a / b);
    return 0;
}
