// Feeds arbitrary bytes to the decoder of dropped URLs and checks what every answer must
// hold: a path is absolute and holds no NUL byte; a refusal names the URL as given (a raw
// NUL byte as "%00"); a path escaped byte by byte (all but its first "/") decodes back to
// itself, with or without "localhost" as its host.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/FileUrl.h"

namespace {

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_file_url: %s\n", what);
    std::abort();
}

std::string Escaped(std::string_view path) {
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        escaped += '%';
        escaped += Hex[byte >> 4];
        escaped += Hex[byte & 0xF];
    }
    return escaped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> path;
    try {
        path = nametables::DecodeFileUrl(url);
    } catch (const nametables::Error& e) {
        std::string named;
        for (const char c : url) named += c == '\0' ? std::string("%00") : std::string(1, c);
        Check(e.Path() == named, "a refusal names another URL");
        return 0;
    }
    if (!path) return 0;
    Check(!path->empty() && path->front() == '/', "a path that is not absolute");
    Check(path->find('\0') == std::string::npos, "a path holding a NUL byte");
    const std::string escaped = "/" + Escaped(std::string_view(*path).substr(1));
    Check(nametables::DecodeFileUrl("file://" + escaped) == path,
          "an escaped path decodes to another");
    Check(nametables::DecodeFileUrl("file://localhost" + escaped) == path,
          "an escaped path with its host decodes to another");
    return 0;
}
