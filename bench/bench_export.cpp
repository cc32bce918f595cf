// What an export through the window costs beyond the work it cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (most hold one to
// four tables in their first 20 KB, the rest are random bytes), opens the main window
// offscreen there and times, in alternating rounds:
//   (a) the export: a click on "Export Contents To ASCII" (Button2Click run as the button
//       runs it), which walks the file list, shows every file and writes LIST.TXT (the time
//       it spends letting events through, painting the window, is printed apart too);
//   (b) the floor: for every file only the calls the scan must make (stat, open, fstat, one
//       read of the scan window, close), plus writing a file of LIST.TXT's size in one go.
// Prints the medians; the last line is the ratio a/b.
//
// Usage: bench_export (no arguments)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WindowBenchSupport.h"
#include "contents/ScanContents.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr int Rounds = 9;

struct Floor {
    double seconds;       // the whole floor
    double writeSeconds;  // the listing's part of it
};

// The floor: the reads the scan must make for every file and one write of the listing.
Floor TimeFloor(const std::vector<std::string>& paths, const std::string& listingPath,
                const std::string& listing) {
    static char buffer[ScanWindow];
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& path : paths) {
        const ssize_t got = ReadLikeTheScanner(path, buffer, sizeof buffer);
        if (got > 0) bytes += static_cast<std::size_t>(got);
    }
    const Clock::time_point read = Clock::now();
    const int fd = ::open(listingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, listing.data(), listing.size()) ==
                                        static_cast<ssize_t>(listing.size());
    if (fd >= 0 && ::close(fd) != 0) Fail("cannot close " + listingPath);
    const Clock::time_point end = Clock::now();
    if (!written) Fail("cannot write " + listingPath);
    if (bytes != paths.size() * ScanWindow) Fail("the floor read less than the scan window");
    return {Seconds(end - start), Seconds(end - read)};
}

// The export as a click runs it; checks that it walked the whole list.
// The time spent letting events through (painting, mostly) goes to `yields`, how many
// times it let them through to `frames`.
double TimeExport(TForm1& form, const std::string& listPath, std::size_t expectedSize,
                  std::vector<double>* yields = nullptr, std::vector<double>* frames = nullptr) {
    const auto yieldsBefore = Application().Yields();
    const Clock::time_point start = Clock::now();
    Application().Dispatch([&form] { form.Button2Click(); });
    const Clock::time_point end = Clock::now();
    const auto yieldsAfter = Application().Yields();
    if (yields != nullptr) yields->push_back(Seconds(yieldsAfter.time - yieldsBefore.time));
    if (frames != nullptr)
        frames->push_back(static_cast<double>(yieldsAfter.calls - yieldsBefore.calls));
    if (form.flb.Items().Count() != static_cast<int>(CorpusFiles))
        Fail("the file list does not hold the corpus alone");
    if (form.flb.ItemIndex() != static_cast<int>(CorpusFiles) - 1)
        Fail("the export did not end on the last file");
    struct stat info {};
    if (::stat(listPath.c_str(), &info) != 0) Fail("no " + listPath);
    if (expectedSize != 0 && static_cast<std::size_t>(info.st_size) != expectedSize) {
        Fail(listPath + " changed size between exports");
    }
    return Seconds(end - start);
}

int Run() {
    const TempDir corpusDir;
    const TempDir own;  // the settings and the floor's listing
    TemporaryDirectories = {corpusDir.Path(), own.Path()};
    const Corpus corpus = MakeCorpus(corpusDir);
    const std::string listPath = corpusDir / "LIST.TXT";
    const std::string floorListPath = own / "FLOOR.TXT";

    // The window starts in the corpus directory with a mask that matches the corpus alone:
    // the file list follows its directory, so LIST.TXT would join it after the first export.
    own.Write("CONFIG.INI", "[Path]\r\nMask=*.dat\r\n");
    TForm1& form = OpenWindow(corpusDir.Path(), own / "CONFIG.INI");
    Settle();
    if (form.flb.Items().Count() != static_cast<int>(CorpusFiles))
        Fail("the file list does not hold the corpus: " + std::to_string(form.flb.Items().Count()) +
             " files, mask " + form.flb.Mask());

    // A first round of each warms the caches and gives the listing's size.
    TimeExport(form, listPath, 0);
    Settle();
    const std::string listing = testing::ReadFileBytes(listPath);
    TimeFloor(corpus.paths, floorListPath, listing);

    std::vector<double> exports, yields, frames, floors, floorWrites, trailing;
    const auto timeFloor = [&] {
        const Floor floor = TimeFloor(corpus.paths, floorListPath, listing);
        floors.push_back(floor.seconds);
        floorWrites.push_back(floor.writeSeconds);
    };
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 1) timeFloor();
        exports.push_back(TimeExport(form, listPath, listing.size(), &yields, &frames));
        const Clock::time_point start = Clock::now();
        Settle();
        trailing.push_back(Seconds(Clock::now() - start));
        if (round % 2 == 0) timeFloor();
    }

    const double a = Median(exports);
    const double b = Median(floors);
    std::printf(
        "bench_export: %zu files of %zu bytes, %zu with tables, LIST.TXT %zu bytes; "
        "medians of %d rounds\n",
        CorpusFiles, CorpusFileSize, corpus.withTables, listing.size(), Rounds);
    std::printf(
        "bench_export: (a) export through the window %8.2f ms (%6.2f us per file; "
        "events let through %.2f ms of it, %.0f times; left after it %.2f ms)\n",
        a * 1e3, a / CorpusFiles * 1e6, Median(yields) * 1e3, Median(frames),
        Median(trailing) * 1e3);
    std::printf(
        "bench_export: (b) floor                     %8.2f ms (%6.2f us per file; "
        "the listing's write %.2f ms of it)\n",
        b * 1e3, b / CorpusFiles * 1e6, Median(floorWrites) * 1e3);
    PrintRatio(a / b, 1.2);

    CloseWindow();
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    return nametables::bench::RunOffscreen("bench_export", argc, argv, nametables::bench::Run);
}
