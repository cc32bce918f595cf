// Feeds arbitrary bytes to the scanner and checks what every result must hold: at most
// four tables of 32 names, each name at most eight plain 7-bit characters with no 0x00,
// each table one run of at least 129 characters, nothing past the scan window mattering,
// and the same tables as a plain byte-by-byte reading of the scan rules (which the vector
// marker search must never differ from). Every vector path the processor has must find the
// same markers and decode the same text as the plain one, whichever the scan itself uses.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "ByteWiseScan.h"
#include "contents/MarkerSearch.h"
#include "contents/ScanContents.h"
#include "contents/TableText.h"

namespace {

using nametables::FileContents;
using nametables::NameWidth;
using nametables::SystemNames;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_scan: %s\n", what);
    std::abort();
}

// The markers from a start that the input's first byte chooses, so that every alignment
// against the vector blocks comes up, and the decoding of the input's first bytes: on every
// path as on the plain one.
void CheckPaths(const std::uint8_t* data, std::size_t size) {
    using nametables::VectorPath;
    if (size < 3) return;
    const std::size_t end = std::min(size - 2, nametables::ScanLimit + 1);
    const std::size_t from = std::min<std::size_t>(data[0] % 131, end);
    constexpr std::size_t Capacity = 64;
    const auto markers = [&](VectorPath path) {
        std::vector<std::size_t> found(Capacity);
        found.resize(nametables::FindSystemMarkers(path, data, from, end, found.data(), Capacity));
        return found;
    };
    const std::size_t length = std::min<std::size_t>(size, 300);
    const auto decoded = [&](VectorPath path) {
        std::string text(length, '#');
        nametables::DecodeText(path, data, length, text.data());
        return text;
    };
    const std::vector<std::size_t> plainMarkers = markers(VectorPath::Plain);
    const std::string plainText = decoded(VectorPath::Plain);
    for (const VectorPath path : nametables::AvailableVectorPaths()) {
        Check(markers(path) == plainMarkers, "a vector path finds other markers");
        Check(decoded(path) == plainText, "a vector path decodes other text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileContents contents = nametables::ScanBytes(std::span(data, size));

    Check(contents.size() <= nametables::TablesPerFile, "more than four tables");
    for (const SystemNames& names : contents) {
        bool ended = false;  // a name shorter than eight ends the table's text
        std::size_t length = 0;
        for (const std::string_view name : names) {
            length += name.size();
            Check(name.size() <= NameWidth, "a name longer than eight characters");
            Check(!ended || name.empty(), "a name after the end of the text");
            ended = ended || name.size() < NameWidth;
            for (const char character : name) {
                const auto byte = static_cast<std::uint8_t>(character);
                Check(byte != 0x00, "a 0x00 in a name");
                Check(byte <= 0x7F, "a byte above 0x7F in a name");
            }
        }
        // The 127 bytes before the marker and the marker's first two always count.
        Check(length >= 129, "a table shorter than 129 characters");
    }
    if (size > nametables::ScanWindow) {
        Check(nametables::ScanBytes(std::span(data, nametables::ScanWindow)) == contents,
              "bytes past the scan window changed the result");
    }
    Check(nametables::testing::ByteWiseScan(std::span(data, size)) == contents,
          "differs from the byte-by-byte scan");
    CheckPaths(data, size);
    return 0;
}
