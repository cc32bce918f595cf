// The file-mask matcher and the browse order against plain readings of their rules: a
// mask is cut at ";", each pattern trimmed of blanks and the empty ones dropped; "*" is any
// run of bytes, "?" one byte, ASCII letters match either case; a pattern ending in ".*"
// also matches what its part before ".*" matches. Names sort by their bytes with ASCII
// letters folded, ties by the raw bytes.
//
// Input: the mask (a length byte, then the bytes), then the name; a second name after a
// 0xFF byte for the order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/core/FileList.h"

namespace {

void Expect(bool holds, const char* what) { nametables::fuzz::Check(holds, "fuzz_mask", what); }

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = Fold(c);
    return folded;
}

// Whether `pattern` matches all of `name`: a table of which pattern prefixes match which
// name prefixes.
bool WildcardMatches(std::string_view pattern, std::string_view name) {
    std::vector<std::vector<bool>> match(pattern.size() + 1,
                                         std::vector<bool>(name.size() + 1, false));
    match[0][0] = true;
    for (std::size_t p = 1; p <= pattern.size(); ++p) {
        const char wanted = pattern[p - 1];
        for (std::size_t n = 0; n <= name.size(); ++n) {
            if (wanted == '*') {
                match[p][n] = match[p - 1][n] || (n > 0 && match[p][n - 1]);
            } else if (n > 0) {
                match[p][n] = match[p - 1][n - 1] &&
                              (wanted == '?' || Fold(wanted) == Fold(name[n - 1]));
            }
        }
    }
    return match[pattern.size()][name.size()];
}

// A run of stars is one star: "x.**" is "x.*", so it also matches "x".
bool PatternMatches(std::string_view pattern, std::string_view name) {
    if (pattern.find("**") != std::string_view::npos) {
        std::string single(pattern);
        while (single.find("**") != std::string::npos) single.erase(single.find("**"), 1);
        return PatternMatches(single, name);
    }
    if (WildcardMatches(pattern, name)) return true;
    return pattern.size() > 2 && pattern.ends_with(".*") &&
           PatternMatches(pattern.substr(0, pattern.size() - 2), name);
}

bool MaskMatches(std::string_view mask, std::string_view name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(mask.find(';', start), mask.size());
        std::string_view pattern = mask.substr(start, end - start);
        while (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t'))
            pattern.remove_prefix(1);
        while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t'))
            pattern.remove_suffix(1);
        if (!pattern.empty() && PatternMatches(pattern, name)) return true;
        if (end == mask.size()) return false;
        start = end + 1;
    }
}

bool ReferenceLess(std::string_view a, std::string_view b) {
    const std::string foldedA = Folded(a);
    const std::string foldedB = Folded(b);
    if (foldedA != foldedB) return foldedA < foldedB;
    return std::string(a) < std::string(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    const std::string mask = input.Short();
    // Names no longer than a file name may be keep the reference's table small.
    const std::string name = input.Until('\xFF').substr(0, 255);
    const std::string other = input.Rest().substr(0, 255);

    Expect(nametables::FileMask(mask).Matches(name) == MaskMatches(mask, name),
           "matches otherwise than the wildcard rules");
    const bool less = nametables::NameLess(name, other);
    Expect(less == ReferenceLess(name, other), "orders names otherwise than the rules");
    Expect(!(less && nametables::NameLess(other, name)), "orders two names both ways");
    return 0;
}
