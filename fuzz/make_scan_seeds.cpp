// Writes the seed inputs of fuzz_scan into a directory: tables at the start, in the middle
// and with their markers ending at every offset from 19 990 to 20 002 (around the scan
// limit), short and full tables, overlapping markers, the pair 0xFA 0xFF, markers without
// a delimiter before them, and more than four tables.
//
// Usage: make_scan_seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TableBytes.h"
#include "contents/ScanContents.h"

namespace {

using nametables::testing::ByteBuilder;

// `count` letters, cycling from A to Z: 28 gives "ABCDEFGHIJKLMNOPQRSTUVWXYZAB".
std::string NameBytes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    int written = 0;
    bool failed = false;
    // A failed write is reported and recorded, but the other seeds are still written. `written`
    // counts every seed tried.
    const auto seed = [&](const std::string& name, const ByteBuilder& file) {
        std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
        const std::string bytes = file.String();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_scan_seeds: cannot write %s/%s\n", directory.c_str(),
                         name.c_str());
            failed = true;
        }
        ++written;
    };

    seed("table-at-start", ByteBuilder().FullTable("A"));
    seed("table-in-middle", ByteBuilder().Filler(9000).FullTable("M").Filler(9000));
    // Thirteen seeds, with the marker's end running from ten bytes before the scan limit to two
    // bytes past it.
    for (std::size_t last = nametables::ScanLimit - 10; last <= nametables::ScanLimit + 2; ++last) {
        // The marker's last byte at `last`.
        seed("table-ending-at-" + std::to_string(last),
             ByteBuilder().FillTo(last - 2 - 257).FullTable("L").Filler(40));
    }
    // Name runs shorter than the 256 bytes of the full overlapping seed below; 255 is one byte
    // short of it.
    for (std::size_t n : {127u, 160u, 254u, 255u}) {
        seed("short-table-" + std::to_string(n),
             ByteBuilder().Filler(20).Delimiter().Text(NameBytes(n)).Marker());
    }
    // The marker bytes appear twice, overlapping, so a second possible marker starts inside the
    // first.
    seed("overlapping-markers-full",
         ByteBuilder().Delimiter().Text(NameBytes(256)).Bytes({0x00, 0xFD, 0x00, 0xFD, 0x00}));
    seed("overlapping-markers-short",
         ByteBuilder().Delimiter().Text(NameBytes(150)).Bytes({0x00, 0xFD, 0x00, 0xFD, 0x00}));
    {
        ByteBuilder file;
        // The pair 0xFA 0xFF and six letters stand where the second name would be, and names 3 to
        // 32 follow.
        file.Delimiter().Text(ByteBuilder::Name("P", 1)).Bytes({0xFA, 0xFF}).Text("CDEFGH");
        for (int j = 3; j <= 32; ++j) file.Text(ByteBuilder::Name("P", j));
        seed("pair-fa-ff", file.Marker());
    }
    // The name run is cut into parts of 100, 126 and 60 letters by the extra bytes between them.
    seed("delimiters-inside", ByteBuilder()
                                  .Delimiter()
                                  .Text(NameBytes(100))
                                  .Bytes({0x01})
                                  .Text(NameBytes(126))
                                  .Bytes({0x00, 0x01})
                                  .Text(NameBytes(60))
                                  .Marker());
    // No delimiter before the run. The lengths 126 and 127 sit either side of 127, the shortest
    // short table above; 400 is longer than any full run.
    seed("no-delimiter-126", ByteBuilder().Text(NameBytes(126)).Marker());
    seed("no-delimiter-127", ByteBuilder().Text(NameBytes(127)).Marker());
    seed("no-delimiter-400", ByteBuilder().Text(NameBytes(400)).Marker());
    {
        ByteBuilder file;
        // Five tables, each after three bytes of filler: one more than the four systems A to D.
        for (const char* prefix : {"A", "B", "C", "D", "E"}) file.Filler(3).FullTable(prefix);
        seed("five-tables", file);
    }
    {
        ByteBuilder file;
        // Forty runs of bytes used in the markers, none forming one, before the single real table.
        for (int i = 0; i < 40; ++i)
            file.Bytes({0x80, 0xFD, 0x00, 0xFD, 0xFF, 0x7F, 0x01}).Filler(3);
        seed("marker-bytes-without-markers", file.FullTable("X"));
    }
    // On any failed write, the exit code is 1 and the count is not printed.
    if (failed) return 1;
    std::printf("make_scan_seeds: %d seeds in %s\n", written, directory.c_str());
    return 0;
}
