#pragma once

#include <string>
#include <string_view>

#include "listing/WriteListing.h"

namespace nametables {

// A listing as JSON Lines for programs: one JSON object (RFC 8259) per file, each on one
// line ended by LF, whatever bytes its path and names hold.
//
// Strings are written as UTF-8: each byte that is not part of a valid UTF-8 sequence
// becomes U+FFFD; '"', '\' and the control characters (U+0000 to U+001F, U+007F and the C1
// controls U+0080 to U+009F) are escaped, and so are U+2028 and U+2029, so no line break,
// line separator or terminal control is written as it is.

// Appends {"path": P, "tables": [[32 names], ...]}: the columns with entries, in order
// (System A first), zero to four of them, each name as it is (not trimmed). When the path
// is not valid UTF-8, "path_base64" follows "path" with its exact bytes (RFC 4648 base64).
void WriteJsonLinesRecord(std::string& out, std::string_view path, const ListingColumns& columns);

// Appends {"path": P, "error": REASON} for a file that could not be scanned ("path_base64"
// as above).
void WriteJsonLinesFailure(std::string& out, std::string_view path, std::string_view reason);

// The same for `member`, a file inside the archive at `path`: "member" (and "member_base64"
// when it is not valid UTF-8) follows the path, holding the member's path inside it.
void WriteJsonLinesMemberRecord(std::string& out, std::string_view path, std::string_view member,
                                const ListingColumns& columns);
void WriteJsonLinesMemberFailure(std::string& out, std::string_view path,
                                 std::string_view member, std::string_view reason);

// `bytes` as a JSON string, quotes included, as described above. Returns whether the bytes
// were valid UTF-8 (no U+FFFD written for them).
bool PutJsonString(std::string& out, std::string_view bytes);

// Appends the "path" member, and "path_base64" after it when the path is not valid UTF-8,
// without braces: what every object of a file begins with.
void PutJsonPath(std::string& out, std::string_view path);

// Appends ", " and the "member" member, with "member_base64" after it when the member's
// name is not valid UTF-8: what follows the path in the object of an archive's member.
void PutJsonMember(std::string& out, std::string_view member);

}  // namespace nametables
