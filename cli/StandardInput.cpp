/*
 * Reads standard input for the scanner: ReadUpTo fills the ScanWindow buffer, any further input is
 * read into a 64 KiB scratch array and dropped, and only the window goes to ScanBytes.
 */
#include "cli/StandardInput.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "contents/ScanContents.h"
#include "platform/core/Error.h"

namespace nametables {

namespace {

// Reads into `buffer` until it is full or the input ends; the number of bytes read.
std::size_t ReadUpTo(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data() + filled, buffer.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error("-", errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

}  // namespace

FileContents ScanStandardInput() {
    std::array<std::uint8_t, ScanWindow> window;
    const std::size_t length = ReadUpTo(window);
    // Only a full window can have input behind it; a shorter count already means the input ended.
    if (length == window.size()) {
        std::array<std::uint8_t, 65536> rest;
        while (ReadUpTo(rest) == rest.size()) {
        }
    }
    return ScanBytes(std::span(window.data(), length));
}

}  // namespace nametables
