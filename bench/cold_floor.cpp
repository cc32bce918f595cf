// The floor of a cold listing: what the storage gives when many reads are in flight. Lists
// DIR (readdir, only names ending in ".dat"), then 16 threads make for every file the calls
// the scan must make (stat, open, fstat, one read of the scan window, close), each file
// opened with POSIX_FADV_RANDOM so that only the window is read from the storage.
//
// Usage: cold_floor DIR
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "contents/ScanContents.h"

namespace {

constexpr int Threads = 16;

bool ReadWindow(const std::string& path, char* buffer) {
    const int fd = nametables::bench::OpenLikeTheScanner(path);
    if (fd < 0) return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    const ssize_t got = ::pread(fd, buffer, nametables::ScanWindow, 0);
    ::close(fd);
    return got == static_cast<ssize_t>(nametables::ScanWindow);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cold_floor DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::string> paths;
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return 1;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name[0] == '.' || !name.ends_with(".dat")) continue;
        paths.push_back(dir + "/" + std::string(name));
    }
    ::closedir(listing);

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            static thread_local char buffer[nametables::ScanWindow];
            for (std::size_t i = next++; i < paths.size(); i = next++) {
                if (!ReadWindow(paths[i], buffer)) failed = true;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return failed ? 1 : 0;
}
