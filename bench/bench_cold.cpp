// What listing a cold archive costs beyond what the storage can give.
//
// Makes a fixed corpus of 5 000 files of 64 KiB (three in four hold one to four tables in
// their first 20 KB) on a file system backed by a block device, and times, each with the page
// cache dropped before it (sync, then 3 into /proc/sys/vm/drop_caches, then one run of
// `nametables-list --version` and one paint of the window, so that only the corpus is cold):
//   (a) nametables-list --mask=*.dat -o FILE DIR, as a process of its own;
//   (b) the export through the window (offscreen, the file list masked to the corpus);
//   (c) the floor, cold_floor DIR, as a process of its own: 16 threads making the scan's
//       calls for every file, only the scan window read.
// Prints the medians, then "export ratio" b/c and, last, the lister's ratio a/c.
//
// Needs root (to drop the page cache); otherwise, or on a file system without a block device
// behind it, it says why and exits 1.
//
// Usage: bench_cold (no arguments)
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WindowBenchSupport.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr std::size_t ColdFiles = 5000;
constexpr int Rounds = 3;
constexpr long TmpfsMagic = 0x01021994;
constexpr long RamfsMagic = 0x858458f6;

// Ends the benchmark with one line when the page cache cannot be dropped here.
void RequireDroppableCache() {
    if (::geteuid() != 0) Fail("needs root to drop the page cache");
    std::ofstream probe("/proc/sys/vm/drop_caches");
    if (!probe) Fail("cannot write /proc/sys/vm/drop_caches");
}

// Ends the benchmark when `dir` lies in memory, where dropping the cache drops nothing.
void RequireBlockDevice(const std::string& dir) {
    struct statfs info {};
    if (::statfs(dir.c_str(), &info) != 0) Fail("cannot statfs " + dir);
    if (info.f_type == TmpfsMagic || info.f_type == RamfsMagic) {
        Fail(dir + " is in memory (tmpfs): set TMPDIR to a directory on a disk");
    }
}

struct Programs {
    TForm1& form;
    std::string lister;
};

// Drops the page cache, then warms what is not the corpus: the lister's program and the
// window's code and fonts.
void MakeCorpusCold(const Programs& programs) {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.close();
    if (!drop) Fail("cannot drop the page cache");
    RunProcessSeconds({programs.lister, "--version"});
    programs.form.Widget()->grab();
    Settle();
}

double TimeExport(TForm1& form) {
    const Clock::time_point start = Clock::now();
    Application().Dispatch([&form] { form.Button2Click(); });
    const double seconds = Seconds(Clock::now() - start);
    if (form.flb.ItemIndex() != static_cast<int>(ColdFiles) - 1)
        Fail("the export did not end on the last file");
    return seconds;
}

int Run() {
    RequireDroppableCache();
    const TempDir corpusDir;
    const TempDir own;  // the settings and the lister's listing
    TemporaryDirectories = {corpusDir.Path(), own.Path()};
    RequireBlockDevice(corpusDir.Path());
    const Corpus corpus = MakeCorpus(corpusDir, ColdFiles);

    TForm1& form = OpenWindow(corpusDir.Path(), own / "CONFIG.INI");
    // LIST.TXT lands beside the corpus; only the corpus is walked.
    form.flb.SetMask("*.dat");
    Settle();
    if (form.flb.Items().Count() != static_cast<int>(ColdFiles))
        Fail("the file list does not hold the corpus");

    const Programs programs{form, NAMETABLES_LIST_EXE};
    const std::vector<std::string> lister = {NAMETABLES_LIST_EXE, "--mask=*.dat", "-o",
                                             own / "list.txt", corpusDir.Path()};
    const std::vector<std::string> floor = {NAMETABLES_COLD_FLOOR_EXE, corpusDir.Path()};

    std::vector<double> listerTimes, exportTimes, floorTimes;
    for (int round = 0; round < Rounds; ++round) {
        // Each round in another order, so that none always follows the same one.
        for (int k = 0; k < 3; ++k) {
            MakeCorpusCold(programs);
            switch ((round + k) % 3) {
                case 0:
                    listerTimes.push_back(RunProcessSeconds(lister));
                    break;
                case 1:
                    exportTimes.push_back(TimeExport(form));
                    break;
                default:
                    floorTimes.push_back(RunProcessSeconds(floor));
                    break;
            }
            Settle();
        }
    }
    if (testing::ReadFileBytes(own / "list.txt") != testing::ReadFileBytes(corpusDir / "LIST.TXT"))
        Fail("the lister and the export wrote different listings");

    const double a = Median(listerTimes);
    const double b = Median(exportTimes);
    const double c = Median(floorTimes);
    std::printf("bench_cold: %zu files of %zu bytes, %zu tables, cold; medians of %d runs\n",
                corpus.paths.size(), CorpusFileSize, corpus.tables, Rounds);
    // The spread of each (its slowest run over its fastest): a floor that spreads widely
    // says the storage itself was unsteady in those minutes.
    const auto spread = [](const std::vector<double>& times) {
        return *std::max_element(times.begin(), times.end()) /
               *std::min_element(times.begin(), times.end());
    };
    std::printf("bench_cold: (a) nametables-list -o FILE DIR   %8.2f ms (spread %.2f)\n", a * 1e3,
                spread(listerTimes));
    std::printf("bench_cold: (b) export through the window     %8.2f ms (spread %.2f)\n", b * 1e3,
                spread(exportTimes));
    std::printf("bench_cold: (c) floor, 16 threads             %8.2f ms (spread %.2f)\n", c * 1e3,
                spread(floorTimes));
    PrintRatio(b / c, 1.25, "export ratio");
    PrintRatio(a / c, 1.25);

    CloseWindow();
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    return nametables::bench::RunOffscreen("bench_cold", argc, argv, nametables::bench::Run);
}
