#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nametables {

// The length of the valid UTF-8 sequence at bytes[at] (at < bytes.size()), or 0 when the
// byte there starts none (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, a code point past U+10FFFF). Inline: the JSON Lines writer asks it
// for every byte of every path.
inline std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[at + k]); };
    const std::size_t left = bytes.size() - at;
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    // The range the second byte must fall in; the bytes after it are 0x80..0xBF.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace nametables
