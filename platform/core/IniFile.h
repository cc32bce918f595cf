#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/AtomicFile.h"

namespace nametables {

// The largest INI file read or written: settings are a few short lines, and anything bigger
// is not read into memory.
inline constexpr std::uint64_t MaxIniFileSize = 1024 * 1024;

// An INI file read and written one key at a time; nothing is held between calls.
//
// Section and key names are matched without regard to ASCII case; blanks around keys and
// values are ignored; a value in matching quotes (" or ') is read without them; lines
// starting with ";" are comments; of duplicate sections or keys the first counts.
// A write changes only the bytes of the value (or adds the key, or the section and the
// key) and keeps every other byte; the file is replaced atomically. A line ends at LF, or at
// CR LF, or at a CR that ends the file. A file larger than MaxIniFileSize is neither read nor
// replaced: reads and writes raise Error "file too large".
class TIniFile {
public:
    explicit TIniFile(std::string path);

    const std::string& FileName() const noexcept { return path_; }

    // The key's value, or `fallback` when the file, the section or the key is missing. A
    // key with an empty value reads as empty. Raises Error when the file exists but cannot
    // be read.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;

    // Whether a value can be written: it holds neither CR nor LF.
    static bool CanHoldValue(std::string_view value) noexcept;

    // Sets the key's value, creating the file, section and key as needed. A value holding
    // CR or LF is refused, and so is a write that would make the file too large. Raises Error
    // naming the file and the reason when the write fails; the file is then as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string path_;
};

// The rules of TIniFile over the text of a file, for readers that hold it already.

// The key's value in `text`, or nothing when the section or the key is missing.
std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// `text` with the key set to `value`, as TIniFile::WriteString writes it. Raises Error
// naming `path` for a name that would not read back as itself, a value holding CR or LF,
// or a text that would grow past MaxIniFileSize.
std::string WithIniValue(const std::string& path, std::string text, std::string_view section,
                         std::string_view key, std::string_view value);

}  // namespace nametables
