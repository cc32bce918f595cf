#pragma once

#include <string>
#include <string_view>

namespace nametables {

// Byte-string helpers that behave the same in every locale: only ASCII letters fold, and
// only the blank and the tab count as blanks.

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it.
constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The byte with an ASCII capital folded to lower case; every other byte as it is.
constexpr unsigned char FoldAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Whether the two texts are the same bytes once ASCII letters are folded.
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Whether a byte is one of the ASCII controls a terminal acts on: 0x01 to 0x1F and 0x7F.
constexpr bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F;
}

}  // namespace nametables
