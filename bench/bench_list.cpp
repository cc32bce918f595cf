// What nametables-list costs beyond the system calls a listing cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (three in four
// hold one to four tables in their first 20 KB; every other byte is random), then times in
// alternating rounds, each run as a whole process from spawn to wait:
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TableBytes.h"
#include "TempDir.h"

extern char** environ;

namespace {

using nametables::testing::ByteBuilder;
using nametables::testing::TempDir;

constexpr std::size_t FileCount = 2000;
constexpr std::size_t FileSize = 64 * 1024;
constexpr std::size_t TableArea = 20000;  // the tables lie in the first bytes
constexpr std::size_t TableBytes = 260;   // delimiter, 32 names, marker
constexpr int Rounds = 9;

std::string RandomBytes(std::mt19937_64& random, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// Fixed seed: every run lists the same bytes. Returns the number of tables written.
std::size_t MakeCorpus(const TempDir& corpus) {
    std::mt19937_64 random(20003);
    std::size_t tablesWritten = 0;
    for (std::size_t i = 0; i < FileCount; ++i) {
        ByteBuilder file;
        if (random() % 4 != 0) {
            const std::size_t tables = 1 + random() % 4;
            // Each table in its own slot of the first 20 000 bytes, at a random place in it.
            const std::size_t slot = TableArea / tables;
            for (std::size_t t = 0; t < tables; ++t) {
                const std::size_t at = t * slot + random() % (slot - TableBytes);
                file.Text(RandomBytes(random, at - file.Size()));
                file.Delimiter();
                for (int j = 1; j <= 32; ++j) {
                    char name[16];  // eight characters, e.g. "B0042-07"
                    std::snprintf(name, sizeof name, "%c%04zu-%02d", static_cast<char>('A' + t), i, j);
                    file.Text(name);
                }
                file.Marker();
                ++tablesWritten;
            }
        }
        file.Text(RandomBytes(random, FileSize - file.Size()));
        char name[32];
        std::snprintf(name, sizeof name, "bank%04zu.img", i);
        corpus.Write(name, file.String());
    }
    return tablesWritten;
}

// Runs the program to its end; the wall-clock seconds from spawn to wait.
double RunSeconds(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_list: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_list: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return seconds;
}

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "bench_list: no listing at %s\n", path.c_str());
        std::exit(1);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const TempDir corpus;
    const TempDir out;
    const std::size_t tables = MakeCorpus(corpus);

    const std::vector<std::string> lister = {NAMETABLES_LIST_EXE, "-o", out / "list.txt",
                                             corpus.Path()};
    RunSeconds(lister);  // also warms the caches
    const std::uint64_t size = FileSizeOf(out / "list.txt");
    const std::vector<std::string> floor = {NAMETABLES_FLOOR_EXE, corpus.Path(), out / "floor.txt",
                                            std::to_string(size)};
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
    std::printf("bench_list: %zu files of %zu bytes, %zu tables, listing of %llu bytes; "
                "medians of %d runs\n",
                FileCount, FileSize, tables, static_cast<unsigned long long>(size), Rounds);
    std::printf("bench_list: (a) nametables-list -o FILE DIR  %8.2f ms\n", a * 1e3);
    std::printf("bench_list: (b) floor                        %8.2f ms\n", b * 1e3);
    std::printf("bench_list: ratio %.2f (goal <= 1.3)\n", a / b);
    return 0;
}
