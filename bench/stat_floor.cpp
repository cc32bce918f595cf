// The floor of an add that finds nothing changed: reads every directory of DIR (hidden names
// skipped) and lstat's every entry, depth first, as find DIR -printf '%s %T@\n' does, and
// prints nothing.
//
// Usage: stat_floor DIR
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

bool StatTree(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return false;
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = dir + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            ok = StatTree(path) && ok;
        }
    }
    ::closedir(listing);
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stat_floor DIR\n");
        return 2;
    }
    return StatTree(argv[1]) ? 0 : 1;
}
