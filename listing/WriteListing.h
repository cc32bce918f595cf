#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nametables {

// The four columns of the window, System A to System D, as views of their entries. A shown
// table fills its column with 32 entries; a column without entries has no table.
using ListingColumns = std::array<std::span<const std::string_view>, 4>;

// Appends one file's record of LIST.TXT to `out`: the caption line and an empty line; for
// each column with entries its title ("System A".."System D"), an empty line, six rows and
// an empty line; then one more empty line. Row r lists entries r, r+6, ..., r+30 (those up
// to 32) as "%2.2d " and either "%8.8s" of the entry plus two blanks, or ten blanks when
// the column has fewer entries. Lines end in CR LF. The caption keeps its bytes except CR
// and LF, each written as "?" so that a file name cannot break or forge a record; the names
// in the columns keep all their bytes.
void WriteListing(std::string& out, std::string_view caption, const ListingColumns& columns);

// The lines of the record WriteListing writes, without their line ends. A name may hold CR
// and LF bytes of its own: they stay in its line, which only the record's own ends split.
std::vector<std::string> ListingLines(std::string_view caption, const ListingColumns& columns);

}  // namespace nametables
