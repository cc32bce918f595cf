#pragma once

#include <span>
#include <string>
#include <vector>

class QAbstractItemView;

namespace nametables {

// Where a list is scrolled, told by the entries on its visible lines. A list read again is
// scrolled back so that the first of them still listed is on its first line: entries that
// came or went above do not move what a user is reading, and the scroll bar keeps its value
// when nothing above changed. When none of them is listed any more, the scroll bar keeps
// its value. A list that shows its start keeps showing it, with what came before its first
// entry.
class ListPlace {
public:
    // The start of a list (a list of another directory starts there).
    ListPlace() = default;

    // The place `view` shows; its rows stand for `entries`, one a row.
    static ListPlace Of(const QAbstractItemView& view, std::span<const std::string> entries);

    // Scrolls `view`, whose rows now stand for `entries`, back to the place.
    void Restore(QAbstractItemView& view, std::span<const std::string> entries) const;

private:
    std::vector<std::string> shown_;  // the entries on the visible lines, from the first
    int scrolled_ = 0;                // the scroll bar's value
};

}  // namespace nametables
