// Cuts a fuzzer's bytes into the values a target needs. Every read succeeds: past the end
// it gives zeros and empty strings, so every input is a case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/StandardError.h"

namespace nametables::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }

    // A string of up to 255 bytes, its length in the byte before it.
    std::string Short() { return Take(Byte()); }

    // The bytes up to the next `separator` (taken, not returned), or all that are left.
    std::string Until(char separator) {
        const std::size_t at = bytes_.find(separator);
        std::string part = Take(at == std::string_view::npos ? bytes_.size() : at);
        Byte();
        return part;
    }

    std::string Rest() { return Take(bytes_.size()); }
    bool Empty() const { return bytes_.empty(); }

private:
    std::string Take(std::size_t length) {
        const std::string_view part = bytes_.substr(0, length);
        bytes_.remove_prefix(part.size());
        return std::string(part);
    }

    std::string_view bytes_;
};

// Whether a message, as standard error shows it, is one line of text: no line break, no
// other control byte.
inline bool OneLine(std::string_view message) {
    for (const char c : nametables::StandardErrorText(message)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// Ends the run, naming the rule an input broke: the fuzzer keeps the input as a finding.
inline void Check(bool holds, const char* target, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

}  // namespace nametables::fuzz
