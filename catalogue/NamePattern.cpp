/*
 * Matches names against a case-folded pattern: as a substring when the pattern has no "*" or "?",
 * otherwise as a whole-name wildcard match with trailing blanks dropped. The constructor folds the
 * pattern once and, for a wildcard pattern, keeps its longest literal run. MatchingSlots uses that
 * run to pick candidate names in a table's text before running the full wildcard match on each
 * one. SlotsContaining searches a table's whole text at once. It sifts places by their first and
 * last byte, sixteen at a time where SSE2 is available, then confirms each with a full folded
 * compare, keeping a hit only when it lies inside one name.
 */
#include "catalogue/NamePattern.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "contents/FileContents.h"
#include "platform/core/Text.h"
#include "platform/core/Wildcards.h"

namespace nametables {

namespace {

constexpr bool IsWildcard(char c) { return c == '*' || c == '?'; }

constexpr bool IsLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Name j of a table's text, as SystemNames cuts it.
std::string_view NameAt(std::string_view text, std::size_t j) {
    // Name j starts at j * NameWidth. A slot past the end of the text gives an empty name, and the
    // last name may be shorter than NameWidth because substr stops at the text's end.
    const std::size_t from = j * NameWidth;
    if (from >= text.size()) return {};
    return text.substr(from, NameWidth);
}

// Wildcard patterns must match the whole name, so trailing blanks are dropped first; "a?" then
// matches "ab" followed by blanks. The substring search keeps them.
std::string_view WithoutTrailingBlanks(std::string_view name) {
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    return name;
}

// Whether `folded` occurs in `text` at `at`, ASCII letters of the text folded.
bool FoldedAt(std::string_view folded, std::string_view text, std::size_t at) {
    // The caller must ensure at + folded.size() <= text.size(); nothing here checks it. Only the
    // text side is folded, because `folded` is already lower case.
    for (std::size_t k = 0; k < folded.size(); ++k) {
        if (FoldAscii(text[at + k]) != static_cast<unsigned char>(folded[k])) return false;
    }
    return true;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
    folded_.reserve(pattern.size());
    for (const char c : pattern) folded_ += static_cast<char>(FoldAscii(c));
    wildcard_ = folded_.find_first_of("*?") != std::string::npos;
    if (!wildcard_) return;
    std::size_t start = 0;
    // Scanning on to i == size treats the end as a wildcard, so the last run is weighed too.
    // Example "*ab?cde": runs "", "ab" and "cde" are seen, and literal_ ends as "cde". The strict
    // ">" keeps the first of equally long runs.
    for (std::size_t i = 0; i <= folded_.size(); ++i) {
        if (i < folded_.size() && !IsWildcard(folded_[i])) continue;
        if (i - start > literal_.size()) literal_ = folded_.substr(start, i - start);
        start = i + 1;
    }
}

bool NamePattern::Matches(std::string_view name) const {
    // With wildcards the whole blank-trimmed name must match. Otherwise the folded pattern is
    // looked for at each start where it still fits.
    if (wildcard_) return MatchFoldedWildcards(folded_, WithoutTrailingBlanks(name));
    // A pattern longer than the name cannot occur in it.
    if (folded_.size() > name.size()) return false;
    for (std::size_t at = 0; at + folded_.size() <= name.size(); ++at) {
        if (FoldedAt(folded_, name, at)) return true;
    }
    return false;
}

std::uint32_t NamePattern::MatchingSlots(std::string_view text) const {
    // Without wildcards, the substring search alone is the answer.
    if (!wildcard_) return SlotsContaining(folded_, text);
    // Only the names holding the pattern's longest literal run can match the whole pattern.
    std::uint32_t candidates = literal_.empty() ? ~std::uint32_t{0} : SlotsContaining(literal_, text);
    std::uint32_t slots = 0;
    // A pattern of wildcards only has no literal, so all 32 slots are candidates. NameAt gives an
    // empty name for those past the text.
    while (candidates != 0) {
        // ctz picks the lowest remaining candidate and the next line clears it, so each slot is
        // tried once.
        const auto j = static_cast<std::size_t>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        if (MatchFoldedWildcards(folded_, WithoutTrailingBlanks(NameAt(text, j)))) slots |= 1u << j;
    }
    return slots;
}

std::uint32_t NamePattern::SlotsContaining(std::string_view folded, std::string_view text) {
    const std::size_t length = folded.size();
    // An empty pattern, one longer than a name, or one longer than the text is found nowhere.
    if (length == 0 || length > NameWidth || length > text.size()) return 0;
    // Bytes past TextCapacity are not searched.
    if (text.size() > TextCapacity) text = text.substr(0, TextCapacity);
    const auto first = static_cast<unsigned char>(folded.front());
    const auto last = static_cast<unsigned char>(folded.back());
    // An ASCII letter's two cases differ only in bit 0x20: with that bit set, a byte equals
    // a lower-case letter exactly when it is that letter in either case.
    const unsigned char firstBit = IsLowerLetter(first) ? 0x20 : 0;
    // Example: for 'k' (0x6B), 'K' (0x4B) | 0x20 gives 0x6B and matches. A non-letter such as '.'
    // gets no bit, so it must match exactly.
    const unsigned char lastBit = IsLowerLetter(last) ? 0x20 : 0;

    std::uint32_t slots = 0;
    // A place counts only if the whole occurrence lies in one name and that slot is not found yet.
    // With 8-byte names, a 3-byte run at 6 covers 6..8 and spans slots 0 and 1, so it is dropped.
    const auto check = [&](std::size_t at) {
        const std::size_t slot = at / NameWidth;
        if ((slots >> slot & 1u) != 0 || (at + length - 1) / NameWidth != slot) return;
        if (FoldedAt(folded, text, at)) slots |= 1u << slot;
    };
    // The number of starts at which the whole pattern fits. length <= text.size() was checked
    // above, so this does not wrap.
    const std::size_t positions = text.size() - length + 1;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen places at a time are sifted by their first and last byte.
    const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(first));
    const __m128i lastWanted = _mm_set1_epi8(static_cast<char>(last));
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(firstBit));
    const __m128i lastFold = _mm_set1_epi8(static_cast<char>(lastBit));
    // The bound at + 16 <= positions keeps the tail load within the text: its last byte is at +
    // length + 14, at most text.size() - 1.
    for (; at + 16 <= positions; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i tails =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + length - 1));
        // OR-ing in the fold bit, then comparing, gives 0xFF lanes where both the first and the
        // last byte match.
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstFold), firstWanted),
                          _mm_cmpeq_epi8(_mm_or_si128(tails, lastFold), lastWanted));
        // Bit k set means the start at + k passed the sift and needs the full compare in check.
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(both));
        while (hits != 0) {
            check(at + static_cast<std::size_t>(__builtin_ctz(hits)));
            hits &= hits - 1;
        }
    }
#endif
    // Handles the starts left after the 16-wide loop, or every start when SSE2 is absent.
    for (; at < positions; ++at) {
        if ((static_cast<unsigned char>(text[at]) | firstBit) == first &&
            (static_cast<unsigned char>(text[at + length - 1]) | lastBit) == last) {
            check(at);
        }
    }
    return slots;
}

}  // namespace nametables
