/*
 * Gives the name of the one member of a compressed single file: the last path component, with the
 * compression's suffix removed when the suffix matches in either letter case and something comes
 * before it.
 */
#include "archive/MemberNames.h"

#include <array>
#include <span>

namespace nametables {

namespace {

constexpr std::array<std::string_view, 2> GzipSuffixes{".gz", ".z"};
constexpr std::array<std::string_view, 2> Bzip2Suffixes{".bz2", ".bz"};
constexpr std::array<std::string_view, 1> XzSuffixes{".xz"};
constexpr std::array<std::string_view, 2> ZstdSuffixes{".zst", ".zstd"};

std::span<const std::string_view> SuffixesOf(Compression compression) {
    switch (compression) {
        case Compression::Gzip: return GzipSuffixes;
        case Compression::Bzip2: return Bzip2Suffixes;
        case Compression::Xz: return XzSuffixes;
        case Compression::Zstd: return ZstdSuffixes;
    }
    // A value outside the four cases gets no suffixes, so the name is kept whole.
    return {};
}

// Folds ASCII letters only; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithFolded(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // Only the name is folded, so the suffixes must be written in lower case.
        if (Lower(end[i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view MemberBaseName(std::string_view name) {
    // A name with no "/" is its own base; one ending in "/" gives an empty base.
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string CompressedMemberName(std::string_view path, Compression compression) {
    const std::string_view base = MemberBaseName(path);
    for (const std::string_view suffix : SuffixesOf(compression)) {
        // The strict ">" keeps a bare suffix whole: "A.GZ" gives "A", but ".gz" stays ".gz".
        if (base.size() > suffix.size() && EndsWithFolded(base, suffix)) {
            return std::string(base.substr(0, base.size() - suffix.size()));
        }
    }
    return std::string(base);
}

}  // namespace nametables
