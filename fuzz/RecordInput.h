// A file's record as the CSV and JSON Lines fuzz targets build it from their input: a
// path, then up to four columns of up to 32 names of any bytes and length (the writers
// take any names, not only those a scan gives).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "listing/WriteListing.h"

namespace nametables::fuzz {

struct FuzzedRecord {
    std::string path;
    std::array<std::vector<std::string>, 4> names;
    std::array<std::vector<std::string_view>, 4> views;
    ListingColumns columns;

    // Input: the path (a length byte, then the bytes), then per column a byte whose low
    // bits give its number of names (0 to 32), then the names (a length byte each).
    explicit FuzzedRecord(FuzzInput& input) : path(input.Short()) {
        for (std::size_t column = 0; column < 4; ++column) {
            const std::size_t count = input.Byte() % 33;
            for (std::size_t k = 0; k < count; ++k) names[column].push_back(input.Short());
            views[column].assign(names[column].begin(), names[column].end());
            columns[column] = views[column];
        }
    }
    FuzzedRecord(const FuzzedRecord&) = delete;
    FuzzedRecord& operator=(const FuzzedRecord&) = delete;
};

}  // namespace nametables::fuzz
