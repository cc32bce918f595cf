#include "platform/core/FileUrl.h"

#include <algorithm>

#include "platform/core/Error.h"

namespace nametables {

namespace {

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` starts with `prefix` (lower case), ASCII letters of `text` in either case.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldedAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

std::optional<std::string> DecodeFileUrl(std::string_view url) {
    constexpr std::string_view Scheme = "file:";
    if (!StartsWithFolded(url, Scheme)) return std::nullopt;
    std::string_view rest = url.substr(Scheme.size());
    if (rest.starts_with("//")) {
        // "file://host/path": only this machine's files are opened.
        rest.remove_prefix(2);
        const std::size_t pathStart = std::min(rest.find('/'), rest.size());
        const std::string_view host = rest.substr(0, pathStart);
        if (!host.empty() && !(host.size() == 9 && StartsWithFolded(host, "localhost"))) {
            return std::nullopt;
        }
        rest.remove_prefix(pathStart);
    }
    // A query or a fragment is no part of a file's name (a file manager escapes "?" and "#").
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string path = PercentDecoded(rest);
    if (path.find('\0') != std::string::npos) {
        // Named as it would be written, so that no message is cut at a NUL of its own.
        std::string named;
        for (const char c : url) {
            if (c == '\0') {
                named += "%00";
            } else {
                named += c;
            }
        }
        throw Error(std::move(named), "a path cannot hold a NUL byte");
    }
    return path;
}

}  // namespace nametables
