#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nametables {

// What `find` looks for in the recorded names. ASCII letters match either case; every other
// byte matches only itself (no byte is special to a database: "%", "_" and "[" are plain).
// A pattern without "*" or "?" matches a name that contains it. With them, it must match
// the whole name with the name's trailing blanks ignored: "*" any run of bytes, "?" one byte.
class NamePattern {
public:
    // `pattern` must not be empty (the command line refuses an empty one).
    explicit NamePattern(std::string_view pattern);

    bool Matches(std::string_view name) const;

    // The slots (bit j for name j) of a table whose decoded text is `text` (name j is
    // characters 8j to 8j + 8 of it, as SystemNames keeps them) whose names match. The same
    // as Matches on each name, without cutting the names: a substring is looked for across
    // the whole text at once and kept where it lies inside one name.
    std::uint32_t MatchingSlots(std::string_view text) const;

private:
    // Where `folded` (lower case, no wildcard) occurs inside one name of `text`.
    static std::uint32_t SlotsContaining(std::string_view folded, std::string_view text);

    std::string folded_;   // the pattern with ASCII letters in lower case
    bool wildcard_ = false;
    std::string literal_;  // wildcard_: its longest run without wildcards, which every
                           // matching name contains (empty when it has none)
};

}  // namespace nametables
