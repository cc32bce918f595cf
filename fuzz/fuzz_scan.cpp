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

#include "contents/ScanContents.h"

namespace {

using nametables::FileContents;
using nametables::NamesPerTable;
using nametables::NameWidth;
using nametables::SystemNames;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_scan: %s\n", what);
    std::abort();
}

// The scan rules one byte at a time, with no vector search and no shortcut.
FileContents PlainScan(const std::uint8_t* data, std::size_t size) {
    FileContents result;
    for (std::size_t c = 0; c <= nametables::ScanLimit && c + 2 < size; ++c) {
        if (data[c] != 0x00 || data[c + 1] != 0xFD || data[c + 2] != 0x00) continue;
        std::size_t d = 128;
        while (d <= c && data[c - d] != 0x00 && data[c - d] != 0x01) ++d;
        if (d > c) {  // no delimiter: the file's start, if a whole short table fits
            if (c < 127) continue;
            d = c + 1;
        }
        std::string text;
        for (std::size_t k = 0; k <= d && k < NamesPerTable * NameWidth; ++k) {
            const std::uint8_t byte = data[c - d + 1 + k];
            text += (byte == 0x00 || byte > 0x7F) ? ' ' : static_cast<char>(byte);
        }
        SystemNames names;
        for (std::size_t j = 0; j < NamesPerTable; ++j) {
            if (j * NameWidth < text.size()) names[j] = text.substr(j * NameWidth, NameWidth);
        }
        result.push_back(names);
        if (result.size() == nametables::TablesPerFile) break;
    }
    return result;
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
    Check(PlainScan(data, size) == contents, "differs from the byte-by-byte scan");
    return 0;
}
