// Feeds arbitrary bytes to the scanner and checks what every result must hold: at most
// four tables of 32 names, each name at most eight plain 7-bit characters with no 0x00,
// each table one run of at least 129 characters, nothing past the scan window mattering,
// and the same tables as a plain byte-by-byte reading of the scan rules (which the vector
// marker search must never differ from).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "ByteWiseScan.h"
#include "contents/ScanContents.h"

namespace {

using nametables::FileContents;
using nametables::NameWidth;
using nametables::SystemNames;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_scan: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileContents contents = nametables::ScanBytes(std::span(data, size));

    Check(contents.size() <= nametables::TablesPerFile, "more than four tables");
    for (const SystemNames& names : contents) {
        bool ended = false;  // a name shorter than eight ends the table's text
        std::size_t length = 0;
        for (const std::string& name : names) {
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
    return 0;
}
