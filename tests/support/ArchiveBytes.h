#pragma once

// Archives made in memory for the tests, the benchmarks and the fuzz seeds: through
// libarchive's writer, and lha (which it cannot write) by hand. Whoever includes this links
// LibArchive::LibArchive.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nametables::testing {

struct ArchivedFile {
    std::string name;        // path inside the archive, bytes
    std::string data;        // a regular file's content
    bool directory = false;  // a directory entry instead (data unused)
};

// How an archive is written: libarchive's format and filter names ("zip", "7zip", "cpio",
// "pax", "iso9660", "raw"; "gzip", "bzip2", "xz", "zstd" or "" for none), its writer
// options ("zip:compression=store") and a passphrase ("" for none).
struct ArchiveKind {
    std::string format;
    std::string filter;
    std::string options;
    std::string passphrase;
};

inline std::string WriteArchive(const ArchiveKind& kind, const std::vector<ArchivedFile>& files) {
    struct archive* writer = archive_write_new();
    std::string bytes;
    const auto check = [&](int status, const char* what) {
        if (status < ARCHIVE_WARN) {
            const std::string reason = archive_error_string(writer) ? archive_error_string(writer) : "";
            archive_write_free(writer);
            throw std::runtime_error(std::string("archive writer: ") + what + ": " + reason);
        }
    };
    check(archive_write_set_format_by_name(writer, kind.format.c_str()), "format");
    if (!kind.filter.empty()) {
        check(archive_write_add_filter_by_name(writer, kind.filter.c_str()), "filter");
    }
    if (!kind.options.empty()) check(archive_write_set_options(writer, kind.options.c_str()), "options");
    if (!kind.passphrase.empty()) {
        check(archive_write_set_passphrase(writer, kind.passphrase.c_str()), "passphrase");
    }
    // Every byte as it comes, unpadded except where the format pads itself.
    archive_write_set_bytes_in_last_block(writer, 1);
    const auto append = [](struct archive*, void* out, const void* data, size_t size) -> la_ssize_t {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        return static_cast<la_ssize_t>(size);
    };
    check(archive_write_open(writer, &bytes, nullptr, append, nullptr), "open");
    for (const ArchivedFile& file : files) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, file.name.c_str());
        archive_entry_set_filetype(entry, file.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, file.directory ? 0755 : 0644);
        archive_entry_set_mtime(entry, 1700000000, 0);
        archive_entry_set_size(entry, file.directory ? 0 : static_cast<la_int64_t>(file.data.size()));
        const int status = archive_write_header(writer, entry);
        archive_entry_free(entry);
        check(status, "header");
        if (!file.directory && !file.data.empty()) {
            const la_ssize_t written = archive_write_data(writer, file.data.data(), file.data.size());
            if (written < 0) check(static_cast<int>(written), "data");
        }
    }
    check(archive_write_close(writer), "close");
    archive_write_free(writer);
    return bytes;
}

// CRC-16 as lha keeps it (polynomial 0x8005, reflected).
inline std::uint16_t LhaCrc16(std::string_view data) {
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// An lha archive of stored ("-lh0-") files with level-0 headers.
inline std::string WriteLhaArchive(const std::vector<ArchivedFile>& files) {
    std::string bytes;
    const auto le32 = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const ArchivedFile& file : files) {
        std::string header;  // from the method on, as the header's checksum covers it
        header += "-lh0-";
        le32(header, static_cast<std::uint32_t>(file.data.size()));  // stored size
        le32(header, static_cast<std::uint32_t>(file.data.size()));  // original size
        le32(header, 0x57A10000);                                    // a DOS date and time
        header += '\x20';                                            // attribute: archive
        header += '\x00';                                            // header level 0
        header += static_cast<char>(file.name.size());
        header += file.name;
        const std::uint16_t crc = LhaCrc16(file.data);
        header += static_cast<char>(crc & 0xFF);
        header += static_cast<char>(crc >> 8);
        std::uint8_t sum = 0;
        for (const char c : header) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
        bytes += static_cast<char>(header.size());
        bytes += static_cast<char>(sum);
        bytes += header;
        bytes += file.data;
    }
    bytes += '\0';  // the end of the archive
    return bytes;
}

}  // namespace nametables::testing
