#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace nametables::testing {

// Sets the process's umask for one test and puts the old one back.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t old_;
};

// The permission bits of what the path leads to.
inline mode_t PermissionBits(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return static_cast<mode_t>(-1);
    return info.st_mode & 07777;
}

// The names in a directory, sorted, dot files included.
inline std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The user nobody, as a test running as root hands files to it.
inline constexpr uid_t NobodyUid = 65534;
inline constexpr gid_t NobodyGid = 65534;

// Runs `body` in a child process as the user nobody and gives its exit status (-1 when it
// did not exit normally). The child makes only plain system calls besides `body`, and ends
// without running the test's teardown. Needs root.
template <class Body>
int ExitStatusAsNobody(Body&& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const gid_t groups[] = {NobodyGid};
        if (::setgroups(1, groups) != 0 || ::setresgid(NobodyGid, NobodyGid, NobodyGid) != 0 ||
            ::setresuid(NobodyUid, NobodyUid, NobodyUid) != 0) {
            ::_exit(125);
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nametables::testing
