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
// Then the archive cases:
//   (e) nametables-list -r --archives --format=csv -o FILE ZIPS, over 100 zip files of 200
//       deflated members of 24 KiB each (tables in their first 20 KB as in the corpus);
//   (f) its floor, archive_floor ZIPS FILE SIZE: libarchive's calls reading the first 20 003
//       bytes of every member, and a listing of (e)'s size written;
//   (g) nametables-list -r --archives -o FILE TREE, against the same run without --archives
//       in the same rounds: recognising archives must not slow a tree of plain files (the
//       two listings must be the same).
// Prints the medians, then the ratios e/f, g/c, c/d and, last, a/b.
//
// Usage: bench_list [--files N]
// Run at several N, the times divided by N show how a listing grows with the number of files;
// the corpus takes N times 64 KiB of disk.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TempDir.h"

namespace nametables::bench {
namespace {

using testing::ReadFileBytes;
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

constexpr std::size_t ZipFiles = 100;
constexpr std::size_t MembersPerZip = 200;
constexpr std::size_t MemberSize = 24 * 1024;

// Writes ZipFiles zip files of MembersPerZip deflated members into `dir`. A member's first
// 20 000 bytes are made like a corpus file's (three in four with tables), its bytes drawn
// from 16 letters so that the zip files stay small. Fixed seed: every run reads the same.
void MakeZips(const TempDir& dir) {
    std::mt19937_64 random(23);
    std::string member(MemberSize, '\0');
    for (std::size_t z = 0; z < ZipFiles; ++z) {
        struct archive* writer = archive_write_new();
        archive_write_set_format_zip(writer);
        char name[32];
        std::snprintf(name, sizeof name, "/archive%03zu.zip", z);
        const std::string path = dir.Path() + name;
        if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) {
            Fail("cannot write " + path);
        }
        for (std::size_t m = 0; m < MembersPerZip; ++m) {
            for (char& byte : member) byte = static_cast<char>('a' + random() % 16);
            if (random() % 4 != 0) {
                const std::size_t tables = 1 + random() % 4;
                const std::size_t slot = 20000 / tables;
                for (std::size_t t = 0; t < tables; ++t) {
                    PlaceTable(member, t * slot + random() % (slot - TableBytes), random);
                }
            }
            std::snprintf(name, sizeof name, "bank%03zu.dat", m);
            struct archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, name);
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(member.size()));
            if (archive_write_header(writer, entry) != ARCHIVE_OK ||
                archive_write_data(writer, member.data(), member.size()) < 0) {
                Fail("cannot write " + path);
            }
            archive_entry_free(entry);
        }
        if (archive_write_close(writer) != ARCHIVE_OK) Fail("cannot write " + path);
        archive_write_free(writer);
    }
}

// Times `withArgs` against `withoutArgs` in alternating rounds (medians).
std::pair<double, double> MeasurePair(const std::vector<std::string>& withArgs,
                                      const std::vector<std::string>& withoutArgs) {
    RunProcessSeconds(withArgs);
    RunProcessSeconds(withoutArgs);
    std::vector<double> with, without;
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0) {
            with.push_back(RunProcessSeconds(withArgs));
            without.push_back(RunProcessSeconds(withoutArgs));
        } else {
            without.push_back(RunProcessSeconds(withoutArgs));
            with.push_back(RunProcessSeconds(withArgs));
        }
    }
    return {Median(with), Median(without)};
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

    const TempDir zipDir;
    TemporaryDirectories.push_back(zipDir.Path());
    MakeZips(zipDir);
    ::sync();
    const std::vector<std::string> listZips = {NAMETABLES_LIST_EXE, "-r", "--archives",
                                               "--format=csv", "-o", out / "zips.csv",
                                               zipDir.Path()};
    RunProcessSeconds(listZips);
    const std::uint64_t zipListing = FileSizeOf(out / "zips.csv");
    const auto [zips, zipFloor] = MeasurePair(
        listZips, {NAMETABLES_ARCHIVE_FLOOR_EXE, zipDir.Path(), out / "zip-floor.csv",
                   std::to_string(zipListing)});
    const auto [plainWith, plainWithout] = MeasurePair(
        {NAMETABLES_LIST_EXE, "-r", "--archives", "-o", out / "with.txt", treeDir.Path()},
        {NAMETABLES_LIST_EXE, "-r", "-o", out / "without.txt", treeDir.Path()});
    if (ReadFileBytes(out / "with.txt") != ReadFileBytes(out / "without.txt")) {
        Fail("--archives changed the listing of plain files");
    }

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
    std::printf("bench_list: %zu zip files of %zu members of %zu bytes, CSV listing of %llu bytes\n",
                ZipFiles, MembersPerZip, MemberSize, static_cast<unsigned long long>(zipListing));
    std::printf("bench_list: (e) nametables-list -r --archives --format=csv -o FILE ZIPS  %8.2f ms\n",
                zips * 1e3);
    std::printf("bench_list: (f) floor (libarchive reading 20 003 bytes of each member)  %8.2f ms\n",
                zipFloor * 1e3);
    std::printf("bench_list: (g) nametables-list -r --archives -o FILE TREE  %8.2f ms"
                " (the same without --archives: %.2f ms)\n",
                plainWith * 1e3, plainWithout * 1e3);
    PrintRatio(zips / zipFloor, 1.3, "--archives over zip files: ratio");
    PrintRatio(plainWith / plainWithout, 1.1, "--archives over plain files: ratio");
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
