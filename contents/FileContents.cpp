/*
 * SystemNames decodes its bytes into its own text; FileContents takes tables one at a time through
 * push_back, which throws past four, and equality compares only the tables present.
 */
#include "contents/FileContents.h"

#include <algorithm>
#include <stdexcept>

#include "contents/TableText.h"

namespace nametables {

SystemNames::SystemNames(const std::uint8_t* bytes, std::size_t length)
    : length_(static_cast<std::uint16_t>(std::min(length, TextCapacity))) {
    DecodeText(bytes, length_, reinterpret_cast<char*>(text_));
}

FileContents::FileContents(std::initializer_list<SystemNames> tables)
    : FileContents(std::span<const SystemNames>(tables.begin(), tables.size())) {}

FileContents::FileContents(std::span<const SystemNames> tables) {
    for (const SystemNames& names : tables) push_back(names);
}

bool operator==(const FileContents& a, const FileContents& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void FileContents::ThrowFull() { throw std::length_error("a file holds at most four name tables"); }

}  // namespace nametables
