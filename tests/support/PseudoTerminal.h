#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace nametables::testing {

// A pseudo-terminal whose line discipline passes bytes as they are, so what the lister writes
// is what the test reads.
class PseudoTerminal {
public:
    PseudoTerminal() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256];
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        name_ = name;
    }
    ~PseudoTerminal() {
        ::close(master_);
        ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int Slave() const { return slave_; }
    const std::string& Name() const { return name_; }

    // What reached the terminal: reads until `size` bytes came, or nothing more came for a
    // few seconds (then the comparison shows what is missing).
    std::string Read(std::size_t size) const {
        std::string got;
        char buffer[4096];
        pollfd ready{master_, POLLIN, 0};
        while (got.size() < size && ::poll(&ready, 1, 5000) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

}  // namespace nametables::testing
