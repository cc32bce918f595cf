// The floor of nametables-list -r --archives over a tree of zip files: the calls to libarchive
// that reading the first 20 003 bytes of every member cannot avoid. Lists DIR (readdir,
// hidden names skipped) and, depth first, each subdirectory it holds; opens each file with
// libarchive's own file reader and zip support alone, and for each member reads up to
// 20 003 bytes of its data; then writes SIZE bytes the way --output does: a temporary file
// beside FILE, fsync, rename.
//
// Usage: archive_floor DIR FILE SIZE
#include <archive.h>
#include <archive_entry.h>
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

bool ReadMembers(const std::string& path) {
    struct archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    bool ok = archive_read_open_filename(reader, path.c_str(), 64 * 1024) == ARCHIVE_OK;
    struct archive_entry* entry = nullptr;
    while (ok && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        std::size_t got = 0;
        while (got < sizeof buffer) {
            const la_ssize_t read = archive_read_data(reader, buffer + got, sizeof buffer - got);
            if (read < 0) ok = false;
            if (read <= 0) break;
            got += static_cast<std::size_t>(read);
        }
    }
    archive_read_free(reader);
    return ok;
}

bool ReadTree(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return false;
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = dir + "/" + entry->d_name;
        ok = ok && (entry->d_type == DT_DIR ? ReadTree(path) : ReadMembers(path));
    }
    ::closedir(listing);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: archive_floor DIR FILE SIZE\n");
        return 2;
    }
    const std::string file = argv[2];
    const std::size_t size = std::strtoull(argv[3], nullptr, 10);
    if (!ReadTree(argv[1])) return 1;
    return nametables::bench::WriteLikeTheLister(file, size) ? 0 : 1;
}
