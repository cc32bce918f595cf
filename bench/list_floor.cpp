// The floor of nametables-list -o FILE DIR (and of -r over a tree): the system calls the
// listing cannot avoid. Lists DIR (readdir, hidden names skipped) and, depth first, each
// subdirectory it holds; makes for every file the calls the scan must make (stat, open,
// fstat, one read of 20 003 bytes, close), then writes SIZE bytes the way --output does: a
// temporary file beside FILE, fsync, rename.
//
// Usage: list_floor DIR FILE SIZE
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "contents/ScanContents.h"

namespace {

char buffer[nametables::ScanWindow];

// Reads every file of `dir` the way the scan does, then each subdirectory the same way.
bool ReadTree(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return false;
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = dir + "/" + entry->d_name;
        if (entry->d_type == DT_DIR) {
            ok = ok && ReadTree(path);
        } else if (nametables::bench::ReadLikeTheScanner(path, buffer, sizeof buffer) < 0) {
            ok = false;
        }
    }
    ::closedir(listing);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: list_floor DIR FILE SIZE\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string file = argv[2];
    const std::size_t size = std::strtoull(argv[3], nullptr, 10);

    if (!ReadTree(dir)) return 1;
    return nametables::bench::WriteLikeTheLister(file, size) ? 0 : 1;
}
