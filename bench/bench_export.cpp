// What an export through the window costs beyond the work it cannot avoid.
//
// Makes a fixed corpus of 2 000 files of 64 KiB in a temporary directory (most hold one to
// four tables in their first 20 KB, the rest are random bytes), opens the main window
// offscreen there and times, in alternating rounds:
//   (a) the export: a click on "Export Contents To ASCII" (Button2Click run as the button
//       runs it), which walks the file list, shows every file and writes LIST.TXT;
//   (b) the floor: for every file only the calls the scan must make (stat, open, fstat, one
//       read of the scan window, close), plus writing a file of LIST.TXT's size in one go.
// Prints the medians; the last line is the ratio a/b.
//
// Usage: bench_export (no arguments)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "contents/ScanContents.h"
#include "platform/core/Volumes.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
using nametables::Application;
using nametables::TForm1;
using nametables::testing::TempDir;

constexpr std::size_t FileCount = 2000;
constexpr std::size_t FileSize = 64 * 1024;
constexpr int Rounds = 9;

// The temporary directories, removed by the error report before it ends the process.
std::vector<std::string> temporaryDirectories;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "bench_export: %s\n", message.c_str());
    std::error_code ignored;
    for (const std::string& path : temporaryDirectories) std::filesystem::remove_all(path, ignored);
    std::exit(1);
}

// Writes the corpus; returns the paths in order. Fixed seed: every run lists the same bytes.
std::vector<std::string> MakeCorpus(const std::string& directory, std::size_t& withTables) {
    std::mt19937_64 random(20003);
    std::vector<std::string> paths;
    std::string bytes(FileSize, '\0');
    withTables = 0;
    for (std::size_t i = 0; i < FileCount; ++i) {
        for (char& byte : bytes) byte = static_cast<char>(random());
        if (random() % 4 != 0) {  // three files in four hold tables
            ++withTables;
            const std::size_t tables = 1 + random() % 4;
            // Each table in its own slot of the first 20 000 bytes, at a random place in it.
            const std::size_t slot = 20000 / tables;
            for (std::size_t t = 0; t < tables; ++t) {
                const std::size_t at = t * slot + random() % (slot - 260);
                bytes[at] = '\0';  // the delimiter
                for (std::size_t k = 1; k <= 256; ++k) {
                    bytes[at + k] = static_cast<char>('A' + random() % 26);
                }
                bytes.replace(at + 257, 3, "\0\xFD\0", 3);  // the marker
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/file%04zu.dat", i);
        const std::string path = directory + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            Fail("cannot write " + path);
        }
        ::close(fd);
        paths.push_back(path);
    }
    return paths;
}

std::string ReadWhole(const std::string& path) {
    try {
        return nametables::testing::ReadFileBytes(path);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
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

struct Floor {
    double seconds;       // the whole floor
    double writeSeconds;  // the listing's part of it
};

// The floor: the reads the scan must make for every file and one write of the listing.
Floor TimeFloor(const std::vector<std::string>& paths, const std::string& listingPath,
                const std::string& listing) {
    static char buffer[nametables::ScanWindow];
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& path : paths) {
        const int fd = OpenLikeTheScanner(path);
        if (fd < 0) continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) bytes += static_cast<std::size_t>(got);
        ::close(fd);
    }
    const Clock::time_point read = Clock::now();
    const int fd = ::open(listingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, listing.data(), listing.size()) ==
                                        static_cast<ssize_t>(listing.size());
    if (fd >= 0 && ::close(fd) != 0) Fail("cannot close " + listingPath);
    const Clock::time_point end = Clock::now();
    if (!written) Fail("cannot write " + listingPath);
    if (bytes != paths.size() * nametables::ScanWindow)
        Fail("the floor read less than the scan window");
    return {std::chrono::duration<double>(end - start).count(),
            std::chrono::duration<double>(end - read).count()};
}

// Lets pending events through until none change the window any more.
void Settle() {
    for (int i = 0; i < 4; ++i) Application().ProcessMessages();
}

// The export as a click runs it; checks that it walked the whole list.
double TimeExport(TForm1& form, const std::string& listPath, std::size_t expectedSize) {
    const Clock::time_point start = Clock::now();
    Application().Dispatch([&form] { form.Button2Click(); });
    const Clock::time_point end = Clock::now();
    if (form.flb.ItemIndex() != static_cast<int>(FileCount) - 1)
        Fail("the export did not end on the last file");
    struct stat info {};
    if (::stat(listPath.c_str(), &info) != 0) Fail("no " + listPath);
    if (expectedSize != 0 && static_cast<std::size_t>(info.st_size) != expectedSize) {
        Fail(listPath + " changed size between exports");
    }
    return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run() {
    TempDir corpus;
    TempDir own;  // the settings and the floor's listing
    temporaryDirectories = {corpus.Path(), own.Path()};
    std::size_t withTables = 0;
    const std::vector<std::string> paths = MakeCorpus(corpus.Path(), withTables);
    const std::string listPath = corpus / "LIST.TXT";
    const std::string floorListPath = own / "FLOOR.TXT";

    Application().SetVolumeFactory(
        [] { return std::make_unique<nametables::FixedVolumes>(std::vector<std::string>{"/"}); });
    // No message box, ever: an error ends the benchmark.
    Application().SetErrorReport(
        [](const std::string& message) { Fail("error report: " + message); });

    // The window starts in the corpus directory, so the file list holds the corpus (LIST.TXT
    // does not exist yet, and the list is not read again).
    if (::chdir(corpus.Path().c_str()) != 0) Fail("cannot enter " + corpus.Path());
    nametables::TForm1Options options;
    options.settingsPath = own / "CONFIG.INI";
    TForm1& form = *Application().CreateForm<TForm1>(options);
    Settle();
    if (form.flb.Items().Count() != static_cast<int>(FileCount))
        Fail("the file list does not hold the corpus");

    // A first round of each warms the caches and gives the listing's size.
    TimeExport(form, listPath, 0);
    Settle();
    const std::string listing = ReadWhole(listPath);
    TimeFloor(paths, floorListPath, listing);

    std::vector<double> exports, floors, floorWrites, trailing;
    const auto timeFloor = [&] {
        const Floor floor = TimeFloor(paths, floorListPath, listing);
        floors.push_back(floor.seconds);
        floorWrites.push_back(floor.writeSeconds);
    };
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 1) timeFloor();
        exports.push_back(TimeExport(form, listPath, listing.size()));
        const Clock::time_point start = Clock::now();
        Settle();
        trailing.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (round % 2 == 0) timeFloor();
    }

    const double a = Median(exports);
    const double b = Median(floors);
    std::printf(
        "bench_export: %zu files of %zu bytes, %zu with tables, LIST.TXT %zu bytes; "
        "medians of %d rounds\n",
        FileCount, FileSize, withTables, listing.size(), Rounds);
    std::printf(
        "bench_export: (a) export through the window %8.2f ms (%6.2f us per file; "
        "events left after it %.2f ms)\n",
        a * 1e3, a / FileCount * 1e6, Median(trailing) * 1e3);
    std::printf(
        "bench_export: (b) floor                     %8.2f ms (%6.2f us per file; "
        "the listing's write %.2f ms of it)\n",
        b * 1e3, b / FileCount * 1e6, Median(floorWrites) * 1e3);
    std::printf("bench_export: ratio %.2f (goal <= 5)\n", a / b);

    Application().ReleaseMainForm();
    if (::chdir("/") != 0) Fail("cannot leave the corpus");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    nametables::TApplication application(argc, argv);
    try {
        return Run();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}
