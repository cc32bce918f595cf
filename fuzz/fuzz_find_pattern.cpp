// Feeds arbitrary patterns and table texts to find's matcher and checks that the scan over a
// whole table's text gives, slot by slot, what matching each name on its own gives: no match
// across two names, none in the bytes past a short text, none lost by the sixteen-byte sift.
// Input: the pattern's length (one byte), the pattern, then the table's text (at most 256
// bytes are used).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/NamePattern.h"
#include "contents/FileContents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t patternLength = data[0];
    if (patternLength == 0 || size < 1 + patternLength) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view pattern = bytes.substr(1, patternLength);
    std::string_view text = bytes.substr(1 + patternLength);
    if (text.size() > nametables::TextCapacity) text = text.substr(0, nametables::TextCapacity);

    const nametables::NamePattern compiled(pattern);
    std::uint32_t expected = 0;
    for (std::size_t j = 0; j < nametables::NamesPerTable; ++j) {
        const std::size_t from = j * nametables::NameWidth;
        const std::string_view name =
            from < text.size() ? text.substr(from, nametables::NameWidth) : std::string_view();
        if (compiled.Matches(name)) expected |= 1u << j;
    }
    if (compiled.MatchingSlots(text) != expected) {
        std::fprintf(stderr, "fuzz_find_pattern: the table scan and the names disagree\n");
        std::abort();
    }
    return 0;
}
