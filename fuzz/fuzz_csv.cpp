// The CSV writer, read back by a strict reader of the format's rules: the header and then
// one row per name, each field the exact bytes it was given, whatever they are (commas,
// quotes, line breaks, "=" or "@" first, bytes that are not UTF-8).
//
// Input: as FuzzedRecord reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "RecordInput.h"
#include "RecordParsers.h"
#include "listing/CsvRecords.h"

namespace {

void Expect(bool holds, const char* what) { nametables::fuzz::Check(holds, "fuzz_csv", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    const nametables::fuzz::FuzzedRecord record(input);

    std::string out(nametables::CsvHeader);
    nametables::WriteCsvRecord(out, record.path, record.columns);

    std::vector<std::vector<std::string>> rows;
    try {
        rows = nametables::testing::ParseCsv(out);
    } catch (const std::runtime_error&) {
        Expect(false, "writes what is not CSV");
    }
    std::vector<std::vector<std::string>> expected = {{"path", "system", "slot", "name"}};
    for (std::size_t column = 0; column < 4; ++column) {
        const auto& names = record.names[column];
        for (std::size_t k = 0; k < names.size(); ++k) {
            expected.push_back({record.path, std::string(1, static_cast<char>('A' + column)),
                                std::to_string(k + 1), names[k]});
        }
    }
    if (expected.size() == 1) expected.push_back({record.path, "", "", ""});
    Expect(rows == expected, "reads back otherwise than written");
    return 0;
}
