// What nametables-list costs beyond the system calls a listing cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (three in four
// hold one to four tables in their first 20 KB; every other byte is random; the same corpus
// as bench_scan's and bench_export's), then times in alternating rounds, each run as a whole
// process from spawn to wait:
//   (a) nametables-list -o FILE DIR;
//   (b) the floor, list_floor DIR FILE SIZE: readdir, then stat, open, fstat, one read of
//       20 003 bytes and close per file, and SIZE bytes (the size of (a)'s listing) written
//       to a temporary file, fsync'ed and renamed.
// Prints both medians; the last line is the ratio a/b.
//
// Usage: bench_list (no arguments)
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TempDir.h"

extern char** environ;

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr int Rounds = 9;

// Runs the program to its end; the wall-clock seconds from spawn to wait.
double RunSeconds(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        Fail("cannot start " + command[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail(command[0] + " failed (status " + std::to_string(status) + ")");
    }
    return seconds;
}

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) Fail("no listing at " + path);
    return static_cast<std::uint64_t>(info.st_size);
}

int Run() {
    const TempDir corpusDir;
    const TempDir out;
    TemporaryDirectories = {corpusDir.Path(), out.Path()};
    const Corpus corpus = MakeCorpus(corpusDir);

    const std::vector<std::string> lister = {NAMETABLES_LIST_EXE, "-o", out / "list.txt",
                                             corpusDir.Path()};
    RunSeconds(lister);  // also warms the caches
    const std::uint64_t size = FileSizeOf(out / "list.txt");
    const std::vector<std::string> floor = {NAMETABLES_FLOOR_EXE, corpusDir.Path(),
                                            out / "floor.txt", std::to_string(size)};
    RunSeconds(floor);

    std::vector<double> listerTimes, floorTimes;
    for (int round = 0; round < Rounds; ++round) {
        // Alternate the order so neither side always runs on the other's leftovers.
        if (round % 2 == 0) {
            listerTimes.push_back(RunSeconds(lister));
            floorTimes.push_back(RunSeconds(floor));
        } else {
            floorTimes.push_back(RunSeconds(floor));
            listerTimes.push_back(RunSeconds(lister));
        }
    }

    const double a = Median(listerTimes);
    const double b = Median(floorTimes);
    std::printf(
        "bench_list: %zu files of %zu bytes, %zu tables, listing of %llu bytes; "
        "medians of %d runs\n",
        corpus.paths.size(), CorpusFileSize, corpus.tables, static_cast<unsigned long long>(size),
        Rounds);
    std::printf("bench_list: (a) nametables-list -o FILE DIR  %8.2f ms\n", a * 1e3);
    std::printf("bench_list: (b) floor                        %8.2f ms\n", b * 1e3);
    PrintRatio(a / b, 1.3);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main() { return nametables::bench::RunBenchmark("bench_list", nametables::bench::Run); }
