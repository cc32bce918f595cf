#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nametables::testing {

// Builds the bytes of a data file piece by piece.
class ByteBuilder {
public:
    ByteBuilder& Bytes(std::initializer_list<std::uint8_t> bytes) {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteBuilder& Text(std::string_view text) {
        data_.insert(data_.end(), text.begin(), text.end());
        return *this;
    }
    ByteBuilder& Repeat(std::uint8_t byte, std::size_t count) {
        data_.insert(data_.end(), count, byte);
        return *this;
    }
    // Filler bytes that are neither delimiters (0x00, 0x01) nor part of a marker.
    ByteBuilder& Filler(std::size_t count) { return Repeat('.', count); }
    ByteBuilder& Delimiter() { return Bytes({0x00}); }
    ByteBuilder& Marker() { return Bytes({0x00, 0xFD, 0x00}); }
    // A delimiter, the 256 bytes of 32 names, and the marker.
    ByteBuilder& FullTable(std::string_view namePrefix) {
        Delimiter();
        for (int j = 1; j <= 32; ++j) Text(Name(namePrefix, j));
        return Marker();
    }
    // A delimiter, the given names (each padded with blanks to eight bytes), blank names up
    // to 32, and the marker.
    ByteBuilder& WordTable(std::initializer_list<const char*> words) {
        Delimiter();
        int count = 0;
        for (const char* word : words) {
            std::string name(word);
            name.resize(8, ' ');
            Text(name);
            ++count;
        }
        for (; count < 32; ++count) Text("        ");
        return Marker();
    }
    // Pads with filler up to `offset` (the builder must not be past it).
    ByteBuilder& FillTo(std::size_t offset) { return Filler(offset - data_.size()); }

    std::size_t Size() const { return data_.size(); }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::string String() const { return std::string(data_.begin(), data_.end()); }

    // Name j (1..32) of a full table made with `prefix`: the prefix padded to eight
    // characters with the number, e.g. "A-----07".
    static std::string Name(std::string_view prefix, int j) {
        std::string name(prefix);
        std::string number = std::to_string(j);
        if (j < 10) number.insert(0, 1, '0');
        name.resize(8 - number.size(), '-');
        return name + number;
    }

private:
    std::vector<std::uint8_t> data_;
};

}  // namespace nametables::testing
