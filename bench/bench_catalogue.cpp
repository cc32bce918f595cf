// What nametables-catalogue costs against what a user does without it.
//
// Makes the lister's corpus (20 000 files of 64 KiB, three in four with one to four tables of
// random names; N with --files N) as a tree of 20 folders, then times, each as a whole
// process from spawn to wait, in alternating rounds:
//   (a) the first `add -r TREE` into a new catalogue, against
//   (b) nametables-list -r --format=csv -o /dev/null TREE;
//   (c) `add -r TREE` again, nothing changed, against
//   (d) stat_floor TREE: every directory read and every file lstat'ed, as
//       find TREE -printf '%s %T@\n' does;
//   (e) `find PATTERN` for ten patterns (selective and common substrings of 3 to 8
//       letters, two with wildcards, one matching nothing), against
//   (f) LC_ALL=C grep -c -i -F PATTERN over the lister's CSV of the tree (cached), which is
//       what a user does without a catalogue. Its output goes to /dev/null, which GNU grep
//       notices: it then stops at the first match, as -q does;
//   (g) the same grep and (h) the same find, each with its output read from a pipe to its
//       end, as a terminal or the next command of a pipeline does: what a user waits for.
// Prints the medians, the catalogue's size and add's peak memory; a ratio per line, and last
// `bench_catalogue: ratio X (goal <= 0.25)` for find against (f).
//
// Usage: bench_catalogue [--files N]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TempDir.h"

namespace nametables::bench {
namespace {

using testing::TempDir;

constexpr std::size_t DefaultFiles = 20000;
constexpr int Rounds = 5;

// Selective and common substrings of random capital letters, two wildcards, and one that
// no name holds (names here are letters only).
const std::vector<std::string> Patterns = {
    "ABC", "QZX", "KING", "MNOP", "HELLO", "STRINGS", "ZQXJKVBW", "A*Z", "??Q*", "1234",
};

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) Fail("no file at " + path);
    return static_cast<std::uint64_t>(info.st_size);
}

// Runs `command` with its output to /dev/null and returns its peak resident memory in KiB.
long PeakMemoryKib(const std::vector<std::string>& command) {
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(command[0] + " failed");
    return usage.ru_maxrss;
}

struct Pair {
    double program = 0;  // median seconds
    double floor = 0;
};

// Times `program` against `floor` in alternating rounds, both writing to `output`; `before`
// runs untimed before each run of the program.
template <typename Before>
Pair Alternate(const std::vector<std::string>& program, const std::vector<std::string>& floor,
               Before before, int alsoFine = 0, Output output = Output::Null) {
    std::vector<double> programTimes, floorTimes;
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0) {
            before();
            programTimes.push_back(RunProcessSeconds(program, alsoFine, output));
            floorTimes.push_back(RunProcessSeconds(floor, alsoFine, output));
        } else {
            floorTimes.push_back(RunProcessSeconds(floor, alsoFine, output));
            before();
            programTimes.push_back(RunProcessSeconds(program, alsoFine, output));
        }
    }
    return Pair{Median(programTimes), Median(floorTimes)};
}

int Run(std::size_t files) {
    const TempDir corpusDir;
    const TempDir treeDir;
    const TempDir out;
    TemporaryDirectories = {corpusDir.Path(), treeDir.Path(), out.Path()};
    const Corpus corpus = MakeCorpus(corpusDir, files);
    const std::size_t folders = MakeLinkedTree(corpus, treeDir.Path());
    ::sync();
    // grep's case folding and our program alike: bytes, no locale.
    ::setenv("LC_ALL", "C", 1);

    const std::string catalogue = out / "catalogue.sqlite";
    const std::string option = "--catalogue=" + catalogue;
    const std::vector<std::string> add = {NAMETABLES_CATALOGUE_EXE, option, "add", "-r", treeDir.Path()};
    const auto fresh = [&] { std::filesystem::remove(catalogue); };
    fresh();
    RunProcessSeconds(add);  // warms the caches
    fresh();
    const long peakKib = PeakMemoryKib(add);
    const Pair first = Alternate(
        add, {NAMETABLES_LIST_EXE, "-r", "--format=csv", "-o", "/dev/null", treeDir.Path()}, fresh);
    const std::uint64_t catalogueSize = FileSizeOf(catalogue);
    const Pair again = Alternate(add, {NAMETABLES_STAT_FLOOR_EXE, treeDir.Path()}, [] {});

    const std::string csv = out / "tree.csv";
    RunProcessSeconds({NAMETABLES_LIST_EXE, "-r", "--format=csv", "-o", csv, treeDir.Path()});
    std::vector<double> findTimes, grepTimes, findPipedTimes, grepPipedTimes;
    for (const std::string& pattern : Patterns) {
        const std::vector<std::string> find = {NAMETABLES_CATALOGUE_EXE, option, "find", pattern};
        const std::vector<std::string> grep = {"/usr/bin/grep", "-c", "-i", "-F", pattern, csv};
        const Pair toNull = Alternate(find, grep, [] {}, 1);
        findTimes.push_back(toNull.program);
        grepTimes.push_back(toNull.floor);
        const Pair piped = Alternate(find, grep, [] {}, 1, Output::DrainedPipe);
        findPipedTimes.push_back(piped.program);
        grepPipedTimes.push_back(piped.floor);
    }
    const double find = Median(findTimes);
    const double grep = Median(grepTimes);
    const double findPiped = Median(findPipedTimes);
    const double grepPiped = Median(grepPipedTimes);

    std::printf("bench_catalogue: %zu files of %zu bytes in %zu folders, %zu tables; medians of %d runs\n",
                corpus.paths.size(), CorpusFileSize, folders, corpus.tables, Rounds);
    std::printf("bench_catalogue: (a) first add -r                      %9.2f ms\n", first.program * 1e3);
    std::printf("bench_catalogue: (b) nametables-list -r --format=csv   %9.2f ms\n", first.floor * 1e3);
    std::printf("bench_catalogue: (c) add -r again, nothing changed     %9.2f ms\n", again.program * 1e3);
    std::printf("bench_catalogue: (d) stat_floor (readdir, lstat)       %9.2f ms\n", again.floor * 1e3);
    std::printf("bench_catalogue: (e) find, median of %zu patterns       %9.3f ms\n", Patterns.size(), find * 1e3);
    std::printf("bench_catalogue: (f) grep -c -i -F over %llu bytes of CSV %9.3f ms\n",
                static_cast<unsigned long long>(FileSizeOf(csv)), grep * 1e3);
    std::printf("bench_catalogue: (g) grep -c -i -F, output to a drained pipe %9.3f ms\n", grepPiped * 1e3);
    std::printf("bench_catalogue: (h) find, output to a drained pipe    %9.3f ms\n", findPiped * 1e3);
    std::printf("bench_catalogue: catalogue of %llu bytes; add's peak memory %ld KiB\n",
                static_cast<unsigned long long>(catalogueSize), peakKib);
    PrintRatio(first.program / first.floor, 2, "first add: ratio");
    PrintRatio(again.program / again.floor, 1.5, "add again: ratio");
    std::printf("bench_catalogue: find against grep to a drained pipe: ratio %.2f\n", findPiped / grepPiped);
    PrintRatio(find / grep, 0.25);
    return 0;
}

}  // namespace
}  // namespace nametables::bench

int main(int argc, char** argv) {
    using namespace nametables::bench;
    const std::size_t files = FilesOption("bench_catalogue", argc, argv, DefaultFiles);
    return RunBenchmark("bench_catalogue", [files] { return Run(files); });
}
