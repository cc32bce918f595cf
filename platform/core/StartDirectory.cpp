/*
 * Picks the directory the program starts in, falling back from the current directory to the home
 * directory to "/", and finds the home directory from HOME or else the password database.
 */
#include "platform/core/StartDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

std::string HomeFromPasswordDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it gives no size, and 1024 bytes is the first try then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small; it doubles and the lookup is repeated.
        if (result == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // No entry for the user, or any other error, gives an empty home.
        if (result != 0 || found == nullptr || found->pw_dir == nullptr) return {};
        return found->pw_dir;
    }
}

bool CanBeListed(const std::string& directory) {
    try {
        RequireDirectory(directory);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) : HomeFromPasswordDatabase();
}

StartDirectory ChooseStartDirectory() {
    StartDirectory start;
    try {
        start.directory = CurrentDirectory();
        RequireDirectory(start.directory);
        return start;
    } catch (const Error& e) {
        // The reason is kept for the caller even though a fallback directory is chosen.
        start.error = e.what();
    }
    const std::string home = HomeDirectory();
    // An empty or relative home is never used; the cleaned form is both checked and stored, so the
    // two agree.
    if (home.starts_with('/') && CanBeListed(CleanPath(home))) {
        start.directory = CleanPath(home);
    } else {
        start.directory = "/";
    }
    return start;
}

}  // namespace nametables
