#include "platform/core/ReadBytes.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace nametables {

int ReadAll(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

int ReadLinkTarget(const std::string& link, std::size_t sizeHint, std::string& target) {
    // Room to see growth: a target that fills the buffer may have been cut.
    std::vector<char> buffer(sizeHint + 256);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace nametables
