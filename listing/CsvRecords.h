#pragma once

#include <string>
#include <string_view>

#include "listing/WriteListing.h"

namespace nametables {

// A listing as CSV (RFC 4180, lines ended by CR LF) for spreadsheets and databases: a
// header line, then one row per name.

// The first line of a CSV listing.
inline constexpr std::string_view CsvHeader = "path,system,slot,name\r\n";
// The first line of a CSV listing that reads inside archives: a member column follows the
// path, holding the member's path inside the archive, empty for a file read as itself.
inline constexpr std::string_view CsvHeaderWithMembers = "path,member,system,slot,name\r\n";

// Appends the rows of one file: "PATH,SYSTEM,SLOT,NAME" for each entry of each column with
// entries, SYSTEM the column's letter (A to D), SLOT the entry's number (1 to 32), NAME the
// entry as it is (not trimmed); a file without tables gives the one row "PATH,,,", so every
// file listed appears. A field is quoted, with each '"' doubled, when it holds a comma, a
// '"', CR or LF or begins or ends with a blank, so that each row is one record whatever
// the bytes; every byte is written as it is (a path that is not UTF-8 keeps its bytes).
void WriteCsvRecord(std::string& out, std::string_view path, const ListingColumns& columns);

// Appends one field as the rows above write it: quoted, with each '"' doubled, when it
// holds a comma, a '"', CR or LF or begins or ends with a blank; as it is otherwise.
void PutCsvField(std::string& out, std::string_view field);
// The same with the member column after the path (CsvHeaderWithMembers): `member` is the
// member's path inside the archive at `path`, or empty for the file itself.
void WriteCsvMemberRecord(std::string& out, std::string_view path, std::string_view member,
                          const ListingColumns& columns);

}  // namespace nametables
