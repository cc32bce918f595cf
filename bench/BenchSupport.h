// What the benchmarks share: the corpus of data files, the directory of empty files, reads
// made the way the scanner makes them, medians, wall-clock seconds, the --files option and
// the error exit. No Qt, so that the scanner and command-line benchmarks and list_floor can
// include it too.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "TempDir.h"

extern "C" char** environ;

namespace nametables::bench {

// The name that starts the benchmark's messages; RunBenchmark sets it.
inline const char* BenchName = "bench";

// The temporary directories that Fail removes: std::exit runs no destructors.
inline std::vector<std::string> TemporaryDirectories;

// Prints "<benchmark>: <message>" on stderr, removes the temporary directories and ends the
// process with status 1.
[[noreturn]] inline void Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", BenchName, message.c_str());
    std::error_code ignored;
    for (const std::string& path : TemporaryDirectories) std::filesystem::remove_all(path, ignored);
    std::exit(1);
}

// Runs the benchmark `run` (int()) under `name`; an exception it lets out goes to Fail.
template <typename Run>
int RunBenchmark(const char* name, Run run) {
    BenchName = name;
    try {
        return run();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// The last line of every benchmark: "<benchmark>: ratio X (goal <= G)". A benchmark with
// more than one goal prints the others before it, each under a label of its own
// ("<benchmark>: export ratio X (goal <= G)").
inline void PrintRatio(double ratio, double goal, const char* label = "ratio") {
    std::printf("%s: %s %.2f (goal <= %g)\n", BenchName, label, ratio, goal);
}

// The number of files given as "--files N" in `argv`, `defaultFiles` without it; lets a
// benchmark be run at other sizes to show how its costs grow with the number of files.
// Anything else on the command line prints the usage on stderr and ends the process with
// status 2.
inline std::size_t FilesOption(const char* name, int argc, char** argv, std::size_t defaultFiles) {
    if (argc == 1) return defaultFiles;
    if (argc == 3 && std::string_view(argv[1]) == "--files") {
        char* end = nullptr;
        errno = 0;
        const unsigned long long files = std::strtoull(argv[2], &end, 10);
        if (argv[2][0] >= '1' && argv[2][0] <= '9' && *end == '\0' && errno == 0) return files;
    }
    std::fprintf(stderr, "usage: %s [--files N]  (N >= 1, %zu without it)\n", name, defaultFiles);
    std::exit(2);
}

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The middle value; the timings of a shared machine have outliers that a mean would take in.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Where a timed program's standard output goes: /dev/null, which some programs notice and
// stop early for (GNU grep answers as -q does), or a pipe the benchmark reads to its end, as
// a user's terminal or the next command of a pipeline would.
enum class Output { Null, DrainedPipe };

// Runs the program `command` to its end and returns the wall-clock seconds from spawn to
// wait (with `output` a drained pipe, until its output is read too); a program that cannot
// start or does not exit with 0 (or `alsoFine`, such as grep's 1 for "nothing matched") ends
// the benchmark.
inline double RunProcessSeconds(const std::vector<std::string>& command, int alsoFine = 0,
                                Output output = Output::Null) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // What the program prints is not the benchmark's output.
    int pipeEnds[2] = {-1, -1};
    if (output == Output::DrainedPipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0) Fail("pipe failed");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output == Output::DrainedPipe)
        ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (output == Output::DrainedPipe) {
        ::close(pipeEnds[1]);
        char buffer[65536];
        for (ssize_t got = 1; spawned == 0 && (got > 0 || errno == EINTR);) {
            errno = 0;
            got = ::read(pipeEnds[0], buffer, sizeof buffer);
        }
        ::close(pipeEnds[0]);
    }
    if (spawned != 0) Fail("cannot start " + command[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != alsoFine)) {
        Fail(command[0] + " failed (status " + std::to_string(status) + ")");
    }
    return seconds;
}

// Opens a file exactly as the scanner does: stat first, so that nothing but a regular file is
// opened, then open and fstat again. Returns the descriptor, or -1 when the file is not a
// readable regular file.
inline int OpenLikeTheScanner(const std::string& path) {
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

// The floor of scanning one file: the calls the scanner cannot avoid (stat, open, fstat, one
// positioned read of up to `size` bytes from the start into `buffer`, as the scanner reads,
// close). Returns the bytes read, or -1 when the file is not a readable regular file or the
// read fails.
inline ssize_t ReadLikeTheScanner(const std::string& path, void* buffer, std::size_t size) {
    const int fd = OpenLikeTheScanner(path);
    if (fd < 0) return -1;
    const ssize_t got = ::pread(fd, buffer, size, 0);
    ::close(fd);
    return got;
}

// Writes `size` bytes to `file` the way the lister's --output does: a temporary file beside
// it, fsync, rename. False when any step fails.
inline bool WriteLikeTheLister(const std::string& file, std::size_t size) {
    const std::string text(size, 'x');
    std::string temp = file.substr(0, file.rfind('/') + 1) + ".floor-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    return out >= 0 &&
           ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fsync(out) == 0 && ::close(out) == 0 && ::rename(temp.c_str(), file.c_str()) == 0;
}

// The bytes a table takes from its delimiter to its marker's end.
inline constexpr std::size_t TableBytes = 260;

// Overwrites bytes[at, at + TableBytes) with a full table: the delimiter, 32 names of random
// capital letters and the marker. Draws one number from `random` per letter.
template <typename Random>
void PlaceTable(std::string& bytes, std::size_t at, Random& random) {
    bytes[at] = '\0';  // the delimiter
    for (std::size_t k = 1; k <= 256; ++k) bytes[at + k] = static_cast<char>('A' + random() % 26);
    bytes.replace(at + 257, 3, "\0\xFD\0", 3);  // the marker
}

// Fills `bytes` with random bytes, one number from `random` each.
template <typename Random>
void FillRandom(std::string& bytes, Random& random) {
    for (char& byte : bytes) byte = static_cast<char>(random());
}

inline constexpr std::size_t CorpusFiles = 2000;
inline constexpr std::size_t CorpusFileSize = 64 * 1024;

struct Corpus {
    std::vector<std::string> paths;  // in the order written: file0000.dat, file0001.dat...
    std::size_t withTables = 0;      // files that hold tables
    std::size_t tables = 0;          // tables written into them
};

// Writes the corpus into `dir`: `files` files of CorpusFileSize random bytes, three in
// four with one to four tables, each table in its own slot of the first 20 000 bytes at a
// random place in it. Fixed seed: every run reads the same bytes. Throws when a file cannot
// be written.
inline Corpus MakeCorpus(const testing::TempDir& dir, std::size_t files = CorpusFiles) {
    std::mt19937_64 random(20003);
    Corpus corpus;
    std::string bytes(CorpusFileSize, '\0');
    for (std::size_t i = 0; i < files; ++i) {
        FillRandom(bytes, random);
        if (random() % 4 != 0) {
            ++corpus.withTables;
            const std::size_t tables = 1 + random() % 4;
            const std::size_t slot = 20000 / tables;
            for (std::size_t t = 0; t < tables; ++t) {
                PlaceTable(bytes, t * slot + random() % (slot - TableBytes), random);
            }
            corpus.tables += tables;
        }
        char name[32];
        std::snprintf(name, sizeof name, "file%04zu.dat", i);
        corpus.paths.push_back(dir.Write(name, bytes));
    }
    return corpus;
}

inline constexpr std::size_t TreeFolders = 20;

// The corpus's files again, as hard links in TreeFolders folders below `tree` (fewer when
// the corpus has fewer files): the shape of a tree that -r walks. Returns the number of
// folders.
inline std::size_t MakeLinkedTree(const Corpus& corpus, const std::string& tree) {
    const std::size_t perFolder = (corpus.paths.size() + TreeFolders - 1) / TreeFolders;
    for (std::size_t i = 0; i < corpus.paths.size(); ++i) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "/folder%02zu", i / perFolder);
        const std::string directory = tree + folder;
        std::filesystem::create_directories(directory);
        const std::string& path = corpus.paths[i];
        std::filesystem::create_hard_link(path, directory + path.substr(path.rfind('/')));
    }
    return (corpus.paths.size() + perFolder - 1) / perFolder;
}

// Creates `files` empty files in `directory` with names of mixed case, digits and
// extensions, so that a sort has to fold letters and look past the first bytes. Fixed seed:
// every run makes the same names, and a smaller directory the first of a larger one's.
inline void MakeBigDirectory(const std::string& directory, std::size_t files) {
    static const char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    static const char* const Extensions[] = {".dat", ".DAT", ".bin", ".txt", ""};
    std::mt19937 random(100000);
    for (std::size_t i = 0; i < files; ++i) {
        std::string name;
        const std::size_t length = 3 + random() % 10;
        for (std::size_t k = 0; k < length; ++k) name += Letters[random() % (sizeof Letters - 1)];
        name += '_';
        name += std::to_string(i);
        name += Extensions[random() % 5];
        const std::string path = directory + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) Fail("cannot create " + path + ": " + std::strerror(errno));
        ::close(fd);
    }
}

}  // namespace nametables::bench
