#include "listing/WriteListing.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace nametables {

namespace {

constexpr std::size_t EntriesPerColumn = 32;
constexpr std::size_t RowsPerColumn = 6;
constexpr std::size_t NameWidth = 8;
constexpr std::size_t EntryWidth = 13;  // "NN " + eight characters + two blanks
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view Titles[4] = {"System A", "System B", "System C", "System D"};

// Rows 1 and 2 hold six entries, rows 3 to 6 five (31 and 32 end the first two).
constexpr std::size_t EntriesInRow(std::size_t row) {
    return (EntriesPerColumn - row) / RowsPerColumn + 1;
}

constexpr std::size_t ColumnBlockSize() {
    std::size_t size = 0;
    size += Titles[0].size() + LineEnd.size();  // title
    size += LineEnd.size();                     // empty line
    for (std::size_t row = 1; row <= RowsPerColumn; ++row)
        size += EntriesInRow(row) * EntryWidth + LineEnd.size();
    size += LineEnd.size();  // empty line
    return size;
}

// Writes into memory already sized for the record; every piece is a plain copy.
class Cursor {
public:
    explicit Cursor(char* at) : at_(at) {}

    void Put(std::string_view text) {
        if (text.empty()) return;  // an empty view may carry no pointer at all
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void Blanks(std::size_t count) {
        std::memset(at_, ' ', count);
        at_ += count;
    }
    void Number(std::size_t value) {  // 1..32 as two digits
        *at_++ = static_cast<char>('0' + value / 10);
        *at_++ = static_cast<char>('0' + value % 10);
    }
    // The caption line: a CR or LF of a file name would end the line there and could
    // start a record of its own, so each is written as "?".
    void Caption(std::string_view caption) {
        char* const start = at_;
        Put(caption);
        std::replace_if(
            start, at_, [](char c) { return c == '\r' || c == '\n'; }, '?');
    }
    char* At() const { return at_; }

private:
    char* at_;
};

void PutColumn(Cursor& cursor, std::string_view title, std::span<const std::string_view> entries) {
    cursor.Put(title);
    cursor.Put(LineEnd);
    cursor.Put(LineEnd);
    for (std::size_t row = 1; row <= RowsPerColumn; ++row) {
        for (std::size_t entry = row; entry <= EntriesPerColumn; entry += RowsPerColumn) {
            cursor.Number(entry);
            cursor.Blanks(1);
            if (entry <= entries.size()) {
                // Right-aligned in eight, cut to the first eight bytes; any byte goes as it is.
                const std::string_view name = entries[entry - 1];
                const std::size_t shown = std::min(name.size(), NameWidth);
                cursor.Blanks(NameWidth - shown);
                cursor.Put(name.substr(0, shown));
                cursor.Blanks(2);
            } else {
                cursor.Blanks(NameWidth + 2);
            }
        }
        cursor.Put(LineEnd);
    }
    cursor.Put(LineEnd);
}

}  // namespace

void WriteListing(std::string& out, std::string_view caption, const ListingColumns& columns) {
    std::size_t size = caption.size() + 3 * LineEnd.size();
    for (const auto& entries : columns)
        if (!entries.empty()) size += ColumnBlockSize();

    const std::size_t start = out.size();
    out.resize(start + size);
    Cursor cursor(out.data() + start);

    cursor.Caption(caption);
    cursor.Put(LineEnd);
    cursor.Put(LineEnd);
    for (std::size_t system = 0; system < columns.size(); ++system)
        if (!columns[system].empty()) PutColumn(cursor, Titles[system], columns[system]);
    cursor.Put(LineEnd);
    assert(cursor.At() == out.data() + out.size());
}

std::vector<std::string> ListingLines(std::string_view caption, const ListingColumns& columns) {
    std::string record;
    WriteListing(record, caption, columns);

    // The same record with every CR and LF of a name as a blank has the same length, and CR
    // LF only where the record's lines end: it shows where to cut.
    std::array<std::vector<std::string>, 4> blanked;
    std::array<std::vector<std::string_view>, 4> blankedViews;
    ListingColumns layoutColumns;
    for (std::size_t system = 0; system < columns.size(); ++system) {
        for (const std::string_view name : columns[system]) {
            std::string& copy = blanked[system].emplace_back(name);
            std::replace_if(
                copy.begin(), copy.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        }
        blankedViews[system].assign(blanked[system].begin(), blanked[system].end());
        layoutColumns[system] = blankedViews[system];
    }
    std::string layout;
    WriteListing(layout, caption, layoutColumns);

    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = layout.find(LineEnd, from)) != std::string::npos;
         from = end + LineEnd.size()) {
        lines.push_back(record.substr(from, end - from));
    }
    return lines;
}

}  // namespace nametables
