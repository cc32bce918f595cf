// How much the scan of a file costs beyond the system calls it cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (most hold one to
// four tables in their first 20 KB, the rest are random bytes), then times in alternating
// rounds:
//   (a) ScanContents over every file;
//   (b) the floor: for every file only the calls ScanContents must make (stat, open, fstat,
//       one read of the scan window, close);
//   (c) the scan read byte by byte through positioned reads (three bytes per candidate, one
//       per step back, two per decoded character) over the first 100 files;
//   (d) the marker search alone over every file's scan window in memory, once for each
//       vector path this processor runs, to show what each wider path pays.
// (a) and (b) take turns on slices of 100 files, so that the shared machine's drift falls
// on both alike. Prints the medians, a/b and, per file, c/a; the last line is the ratio a/b.
//
// Usage: bench_scan (no arguments)
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ByteWiseScan.h"
#include "contents/MarkerSearch.h"
#include "contents/ScanContents.h"
#include "contents/VectorPath.h"

namespace nametables::bench {
namespace {

constexpr std::size_t ByteWiseFiles = 100;
constexpr std::size_t SliceFiles = 100;  // files that (a) and (b) scan in one turn
constexpr int Rounds = 9;
constexpr double Goal = 1.10;  // ScanContents at most this many times its floor

using Paths = std::vector<std::string>::const_iterator;

std::size_t ScanAll(Paths begin, Paths end) {
    std::size_t tables = 0;
    for (Paths path = begin; path != end; ++path) tables += ScanContents(*path).size();
    return tables;
}

std::size_t Floor(Paths begin, Paths end) {
    // Aligned as the scanner's buffer is, so that both reads copy into the same layout.
    alignas(64) static char buffer[ScanWindow];
    std::size_t bytes = 0;
    for (Paths path = begin; path != end; ++path) {
        const ssize_t got = ReadLikeTheScanner(*path, buffer, sizeof buffer);
        if (got > 0) bytes += static_cast<std::size_t>(got);
    }
    return bytes;
}

// The scan as positioned reads of a few bytes each, with the same rules as the scanner.
FileContents ScanByteWise(int fd, std::uint64_t size) {
    return testing::ByteWiseScan(size, [fd](std::uint64_t offset, std::uint8_t* out,
                                            std::size_t count) {
        return ::pread(fd, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    });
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

const char* PathName(VectorPath path) {
    switch (path) {
        case VectorPath::Sse2: return "SSE2";
        case VectorPath::Avx2: return "AVX2";
        case VectorPath::Avx512: return "AVX-512";
        default: return "plain";
    }
}

// The marker search alone, per vector path, over the files' scan windows held in memory.
void TimeMarkerSearch(const std::vector<std::string>& paths) {
    std::vector<std::vector<std::uint8_t>> windows;
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> window(ScanWindow);
        const ssize_t got = ReadLikeTheScanner(path, window.data(), window.size());
        window.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        windows.push_back(std::move(window));
    }
    for (const VectorPath path : AvailableVectorPaths()) {
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round) {
            times.push_back(Seconds([&] {
                std::size_t found = 0;
                std::size_t markers[64];
                for (const auto& window : windows) {
                    // Every candidate needs its three bytes.
                    const std::size_t end = window.size() >= 3 ? window.size() - 2 : 0;
                    found += FindSystemMarkers(path, window.data(), 0, end, markers, 64);
                }
                return found;
            }));
        }
        std::printf("bench_scan: (d) marker search, %-8s %8.0f ns per file\n", PathName(path),
                    Median(times) / static_cast<double>(windows.size()) * 1e9);
    }
}

int Run() {
    const testing::TempDir dir;
    TemporaryDirectories = {dir.Path()};
    const Corpus corpus = MakeCorpus(dir);
    const std::vector<std::string>& paths = corpus.paths;
    const std::vector<std::string> firstPaths(paths.begin(), paths.begin() + ByteWiseFiles);

    // The byte-wise reading must find what the scanner finds, or its time means nothing.
    for (const std::string& path : firstPaths) {
        const int fd = OpenLikeTheScanner(path);
        const bool same = fd >= 0 && ScanByteWise(fd, CorpusFileSize) == ScanContents(path);
        if (fd >= 0) ::close(fd);
        if (!same) Fail("byte-wise scan differs on " + path);
    }

    const std::size_t tables = ScanAll(paths.begin(), paths.end());  // also warms the caches
    Floor(paths.begin(), paths.end());

    // The machine is shared, so its speed drifts within a round: (a) and (b) take turns on
    // each slice of the corpus, first one then the other, and each sums its own slices.
    std::vector<double> scan, floor, byteWise;
    for (int round = 0; round < Rounds; ++round) {
        double scanRound = 0;
        double floorRound = 0;
        for (std::size_t slice = 0; slice < CorpusFiles; slice += SliceFiles) {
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

    const double a = Median(scan) / CorpusFiles;
    const double b = Median(floor) / CorpusFiles;
    const double c = Median(byteWise) / ByteWiseFiles;
    std::printf(
        "bench_scan: %zu files of %zu bytes, %zu with tables, %zu tables found; "
        "medians of %d rounds, CPU time\n",
        paths.size(), CorpusFileSize, corpus.withTables, tables, Rounds);
    std::printf("bench_scan: (a) ScanContents     %8.2f us per file\n", a * 1e6);
    std::printf("bench_scan: (b) floor            %8.2f us per file\n", b * 1e6);
    std::printf("bench_scan: (c) byte-wise pread  %8.2f us per file (first %zu files)\n", c * 1e6,
                ByteWiseFiles);
    std::printf("bench_scan: a/b %.3f, c/a per file %.0f\n", a / b, c / a);
    TimeMarkerSearch(paths);
    // The last line as PrintRatio writes it, with the goal in hundredths like the ratio.
    std::printf("%s: ratio %.2f (goal <= %.2f)\n", BenchName, a / b, Goal);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main() { return nametables::bench::RunBenchmark("bench_scan", nametables::bench::Run); }
