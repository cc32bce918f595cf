/*
 * Turns a file's tables into CSV rows. PutCsvField quotes a field only when it must. WriteRows
 * writes one row per name, giving the system letter and the slot number. Each record writer quotes
 * the path, and the member if there is one, once into a prefix, and WriteRows puts that prefix at
 * the start of every row.
 */
#include "listing/CsvRecords.h"

#include "platform/core/Text.h"

namespace nametables {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr char Letters[4] = {'A', 'B', 'C', 'D'};

// An empty field stays bare, so a missing value is just two commas side by side. A blank at either
// end, or a comma, quote, CR or LF anywhere, needs quotes.
bool NeedsQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (IsBlank(field.front()) || IsBlank(field.back())) return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void PutCsvField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out += '"';
    // Each quote is doubled inside the quotes: the field a"b is written as "a""b".
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// The rows of one file, each starting with `start` (its quoted fields and their commas).
void WriteRows(std::string& out, std::string_view start, const ListingColumns& columns) {
    bool anyTable = false;
    // The column's index picks its letter from Letters: the first column is A, the fourth is D.
    for (std::size_t system = 0; system < columns.size(); ++system) {
        const auto& entries = columns[system];
        if (entries.empty()) continue;
        anyTable = true;
        for (std::size_t slot = 1; slot <= entries.size(); ++slot) {
            out += start;
            out += Letters[system];
            out += ',';
            // The slot is written as one or two digits: slot 7 gives "7" and slot 32 gives "3"
            // then "2".
            if (slot >= 10) out += static_cast<char>('0' + slot / 10);
            out += static_cast<char>('0' + slot % 10);
            out += ',';
            PutCsvField(out, entries[slot - 1]);
            out += LineEnd;
        }
    }
    // `start` already ends in a comma, so the two more commas leave system, slot and name empty:
    // "PATH,,,".
    if (!anyTable) {
        out += start;
        out += ",,";
        out += LineEnd;
    }
}

}  // namespace

void WriteCsvRecord(std::string& out, std::string_view path, const ListingColumns& columns) {
    // The path starts every row of the file: quote it once.
    std::string start;
    PutCsvField(start, path);
    start += ',';
    WriteRows(out, start, columns);
}

void WriteCsvMemberRecord(std::string& out, std::string_view path, std::string_view member,
                          const ListingColumns& columns) {
    std::string start;
    PutCsvField(start, path);
    start += ',';
    PutCsvField(start, member);
    start += ',';
    WriteRows(out, start, columns);
}

}  // namespace nametables
