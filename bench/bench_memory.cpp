// What the window's memory grows by for each file its file list shows.
//
// Makes a directory of 100 000 empty files (N with --files N; the names bench_browse lists)
// and an empty directory in a temporary directory, then measures in processes of its own,
// one per figure, since a process's high-water mark never goes down:
//   (a) the window: the main window opened offscreen in the directory (mask "*.*", so that
//       every file is listed) and settled, with every file in its file list;
//   (b) the floor: the Qt-free file list function over the directory, its names kept.
// Each reports VmHWM and VmRSS from /proc/self/status; each is measured over the empty
// directory too, and the growth per listed file is the difference divided by N. Prints the
// medians of Rounds processes; the last line is the ratio of the VmHWM growths a/b.
//
// Usage: bench_memory [--files N]
// Run at several N, the bytes per listed file show whether the window's memory grows
// linearly. It runs itself as bench_memory --measure window|floor DIR N for each figure.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "WindowBenchSupport.h"
#include "platform/core/FileList.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr std::size_t DefaultFiles = 100000;
constexpr int Rounds = 9;

struct Memory {
    long hwmKb = 0;  // VmHWM: the most resident memory the process has had
    long rssKb = 0;  // VmRSS: what it has resident now
};

// The process's own figures from /proc/self/status.
Memory OwnMemory() {
    std::ifstream status("/proc/self/status");
    Memory memory;
    std::string line;
    while (std::getline(status, line)) {
        std::sscanf(line.c_str(), "VmHWM: %ld kB", &memory.hwmKb);
        std::sscanf(line.c_str(), "VmRSS: %ld kB", &memory.rssKb);
    }
    if (memory.hwmKb == 0 || memory.rssKb == 0) Fail("no VmHWM or VmRSS in /proc/self/status");
    return memory;
}

void PrintMemory(const Memory& memory) { std::printf("%ld %ld\n", memory.hwmKb, memory.rssKb); }

// A measuring process: the window opened in `directory`, which must list `files` files.
int MeasureWindow(const std::string& directory, int files) {
    TForm1& form = OpenWindow(directory, "");  // no settings: the mask stays "*.*"
    Settle();
    if (form.flb.Directory() != directory || form.flb.Items().Count() != files) {
        Fail("the file list does not show the directory's " + std::to_string(files) + " files");
    }
    PrintMemory(OwnMemory());
    CloseWindow();
    return 0;
}

// A measuring process: the names of the files of `directory` as the window gets them.
int MeasureFloor(const std::string& directory, std::size_t files) {
    const std::vector<std::string> names = ListFiles(directory, "*.*");
    if (names.size() != files) Fail("ListFiles misses files");
    PrintMemory(OwnMemory());
    return 0;
}

// The medians of Rounds measuring processes of `kind` over `directory` of `files` files.
Memory Measure(const std::string& self, const std::string& kind, const std::string& directory,
               std::size_t files) {
    std::vector<double> hwm, rss;
    for (int round = 0; round < Rounds; ++round) {
        const testing::ProcessResult result =
            testing::RunProcess(self, {"--measure", kind, directory, std::to_string(files)});
        Memory memory;
        if (!result.ExitedWith(0) ||
            std::sscanf(result.out.c_str(), "%ld %ld", &memory.hwmKb, &memory.rssKb) != 2) {
            Fail("measuring " + kind + " over " + directory + " failed: " + result.err);
        }
        hwm.push_back(static_cast<double>(memory.hwmKb));
        rss.push_back(static_cast<double>(memory.rssKb));
    }
    return {static_cast<long>(Median(hwm)), static_cast<long>(Median(rss))};
}

struct Growth {
    double hwmBytes;  // per listed file
    double rssBytes;
};

// Prints the figures of `kind` over the empty and the big directory; returns the growth.
Growth MeasureGrowth(const std::string& self, const std::string& label, const std::string& kind,
                     const std::string& empty, const std::string& big, std::size_t files) {
    const Memory base = Measure(self, kind, empty, 0);
    const Memory full = Measure(self, kind, big, files);
    const auto perFile = [files](long grownKb) {
        return static_cast<double>(grownKb) * 1024 / static_cast<double>(files);
    };
    const Growth growth = {perFile(full.hwmKb - base.hwmKb), perFile(full.rssKb - base.rssKb)};
    std::printf("bench_memory: %s, empty directory  VmHWM %8ld kB  VmRSS %8ld kB\n", label.c_str(),
                base.hwmKb, base.rssKb);
    std::printf("bench_memory: %s, %zu files  VmHWM %8ld kB  VmRSS %8ld kB\n", label.c_str(), files,
                full.hwmKb, full.rssKb);
    std::printf("bench_memory: %s: %.1f bytes per listed file (VmHWM), %.1f (VmRSS)\n",
                label.c_str(), growth.hwmBytes, growth.rssBytes);
    return growth;
}

int Run(std::size_t files) {
    const TempDir root;
    TemporaryDirectories = {root.Path()};
    const std::string big = root.MakeDir("big");
    const std::string empty = root.MakeDir("empty");
    MakeBigDirectory(big, files);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::printf("bench_memory: %zu files; medians of %d processes\n", files, Rounds);
    const Growth window = MeasureGrowth(self, "(a) window", "window", empty, big, files);
    const Growth floor = MeasureGrowth(self, "(b) floor, ListFiles", "floor", empty, big, files);
    // The window may keep the names in one more form than the list function gives them.
    PrintRatio(window.hwmBytes / floor.hwmBytes, 2);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables::bench;
    if (argc == 5 && std::string_view(argv[1]) == "--measure") {
        const std::string kind = argv[2];
        const std::string directory = argv[3];
        const int files = std::atoi(argv[4]);
        if (kind == "window") {
            return RunOffscreen("bench_memory", argc, argv,
                                [&] { return MeasureWindow(directory, files); });
        }
        if (kind == "floor") {
            return RunBenchmark("bench_memory", [&] {
                return MeasureFloor(directory, static_cast<std::size_t>(files));
            });
        }
    }
    const std::size_t files = FilesOption("bench_memory", argc, argv, DefaultFiles);
    return RunBenchmark("bench_memory", [files] { return Run(files); });
}
