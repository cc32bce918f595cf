// What nametables-list costs beyond the system calls a listing cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (three in four
// hold one to four tables in their first 20 KB; every other byte is random; the same corpus
// as bench_scan's and bench_export's, or N such files with --files N), and the same files
// (hard links) as a tree of 20 folders of 100 (of N / 20). Then times in alternating rounds,
// each run as a whole process from spawn to wait:
//   (a) nametables-list -o FILE DIR;
//   (b) the floor, list_floor DIR FILE SIZE: readdir, then stat, open, fstat, one read of
//       20 003 bytes and close per file, and SIZE bytes (the size of (a)'s listing) written
//       to a temporary file, fsync'ed and renamed;
//   (c) nametables-list -r --format=csv -o FILE TREE;
//   (d) its floor, list_floor TREE FILE SIZE: the same calls through every folder, and a
//       listing of (c)'s size written.
// Prints the medians; the line before the last is the ratio c/d, the last the ratio a/b.
//
// Usage: bench_list [--files N]
// Run at several N, the times divided by N show how a listing grows with the number of files;
// the corpus takes N times 64 KiB of disk.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TempDir.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr int Rounds = 9;

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) Fail("no listing at " + path);
    return static_cast<std::uint64_t>(info.st_size);
}

struct Measured {
    double lister = 0;  // median seconds
    double floor = 0;
    std::uint64_t size = 0;  // of the listing
};

// Times `listerArgs` (which write `listing`) against list_floor over `input` writing as
// many bytes, in alternating rounds.
Measured Measure(const std::vector<std::string>& listerArgs, const std::string& input,
                 const std::string& listing, const std::string& floorListing) {
    RunProcessSeconds(listerArgs);  // also warms the caches
    Measured measured;
    measured.size = FileSizeOf(listing);
    const std::vector<std::string> floor = {NAMETABLES_FLOOR_EXE, input, floorListing,
                                            std::to_string(measured.size)};
    RunProcessSeconds(floor);

    std::vector<double> listerTimes, floorTimes;
    for (int round = 0; round < Rounds; ++round) {
        // Alternate the order so neither side always runs on the other's leftovers.
        if (round % 2 == 0) {
            listerTimes.push_back(RunProcessSeconds(listerArgs));
            floorTimes.push_back(RunProcessSeconds(floor));
        } else {
            floorTimes.push_back(RunProcessSeconds(floor));
            listerTimes.push_back(RunProcessSeconds(listerArgs));
        }
    }
    measured.lister = Median(listerTimes);
    measured.floor = Median(floorTimes);
    return measured;
}

int Run(std::size_t files) {
    const TempDir corpusDir;
    const TempDir treeDir;
    const TempDir out;
    TemporaryDirectories = {corpusDir.Path(), treeDir.Path(), out.Path()};
    const Corpus corpus = MakeCorpus(corpusDir, files);
    const std::size_t folders = MakeLinkedTree(corpus, treeDir.Path());
    // A large corpus is still being written back to the disk when it is made; that would
    // run during the first timings.
    ::sync();

    const Measured flat = Measure({NAMETABLES_LIST_EXE, "-o", out / "list.txt", corpusDir.Path()},
                                  corpusDir.Path(), out / "list.txt", out / "floor.txt");
    const Measured tree =
        Measure({NAMETABLES_LIST_EXE, "-r", "--format=csv", "-o", out / "list.csv", treeDir.Path()},
                treeDir.Path(), out / "list.csv", out / "floor.csv");

    std::printf(
        "bench_list: %zu files of %zu bytes, %zu tables, listing of %llu bytes; "
        "medians of %d runs\n",
        corpus.paths.size(), CorpusFileSize, corpus.tables,
        static_cast<unsigned long long>(flat.size), Rounds);
    std::printf("bench_list: (a) nametables-list -o FILE DIR  %8.2f ms\n", flat.lister * 1e3);
    std::printf("bench_list: (b) floor                        %8.2f ms\n", flat.floor * 1e3);
    std::printf("bench_list: the same files in %zu folders, CSV listing of %llu bytes\n", folders,
                static_cast<unsigned long long>(tree.size));
    std::printf("bench_list: (c) nametables-list -r --format=csv -o FILE TREE  %8.2f ms\n",
                tree.lister * 1e3);
    std::printf("bench_list: (d) floor                                         %8.2f ms\n",
                tree.floor * 1e3);
    PrintRatio(tree.lister / tree.floor, 1.3, "-r --format=csv: ratio");
    PrintRatio(flat.lister / flat.floor, 1.3);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables::bench;
    const std::size_t files = FilesOption("bench_list", argc, argv, CorpusFiles);
    return RunBenchmark("bench_list", [files] { return Run(files); });
}
