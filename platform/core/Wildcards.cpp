#include "platform/core/Wildcards.h"

#include "platform/core/Text.h"

namespace nametables {

namespace {

bool MatchesByte(char wanted, char byte) {
    return wanted == '?' || static_cast<unsigned char>(wanted) == FoldAscii(byte);
}

// A piece of pattern without "*" against text of the same length.
bool MatchStarless(std::string_view piece, std::string_view text) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (!MatchesByte(piece[i], text[i])) return false;
    }
    return true;
}

// `pattern` starts and ends with "*". A star remembers where it stood; on a mismatch the
// star takes one more byte and matching resumes after it. Only the last star needs
// revisiting, so the work stays within pattern length times name length.
bool MatchBetweenStars(std::string_view pattern, std::string_view name) {
    constexpr std::size_t NoStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t afterStar = NoStar;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                afterStar = ++p;
                starName = n;
                continue;
            }
            if (MatchesByte(pattern[p], name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (afterStar == NoStar) return false;
        p = afterStar;
        n = ++starName;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

// What comes before the first star and after the last one is anchored to the ends of the
// name, so a mask like "*.dat" costs four byte compares.
bool MatchFoldedWildcards(std::string_view pattern, std::string_view name) {
    const std::size_t firstStar = pattern.find('*');
    if (firstStar == std::string_view::npos) {
        return pattern.size() == name.size() && MatchStarless(pattern, name);
    }
    const std::size_t lastStar = pattern.rfind('*');
    const std::string_view head = pattern.substr(0, firstStar);
    const std::string_view tail = pattern.substr(lastStar + 1);
    if (name.size() < head.size() + tail.size()) return false;
    if (!MatchStarless(head, name.substr(0, head.size()))) return false;
    if (!MatchStarless(tail, name.substr(name.size() - tail.size()))) return false;
    if (firstStar == lastStar) return true;
    return MatchBetweenStars(pattern.substr(firstStar, lastStar + 1 - firstStar),
                             name.substr(head.size(), name.size() - head.size() - tail.size()));
}

}  // namespace nametables
