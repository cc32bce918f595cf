/*
 * Read loops that go on across short reads and EINTR, and return an errno instead of throwing.
 */
#include "platform/core/ReadBytes.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace nametables {

int ReadAll(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A zero return is end of file; everything read before it has been appended.
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            // On failure text keeps whatever was appended before it.
            return errno;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

int ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset, std::size_t& got) {
    auto* out = static_cast<unsigned char*>(buffer);
    got = 0;
    while (got < count) {
        // pread leaves the descriptor's offset alone, so each call asks explicitly at offset +
        // got.
        const ssize_t read = ::pread(fd, out + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // End of file: got stays short of count and success is still returned.
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return 0;
}

int ReadLinkTarget(const std::string& link, std::size_t sizeHint, std::string& target) {
    // Room to see growth: a target that fills the buffer may have been cut.
    std::vector<char> buffer(sizeHint + 256);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return errno;
        // A result shorter than the buffer cannot have been cut; one that fills it exactly may
        // have, so the buffer doubles and the link is read again. With sizeHint 0 the first try
        // has 256 bytes.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace nametables
