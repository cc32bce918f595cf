#include "archive/ArchiveReader.h"

#include <locale.h>

#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>

#include "archive/FormatSignatures.h"
#include "archive/LibArchive.h"
#include "archive/MemberNames.h"
#include "platform/core/Error.h"

namespace nametables {

namespace {

struct ReaderFree {
    void operator()(struct archive* reader) const { LoadedLibArchive().archive_read_free(reader); }
};
using ReaderHandle = std::unique_ptr<struct archive, ReaderFree>;

// Only these formats: libarchive's full set would take an empty file for its "empty" format
// and any file at all for "raw". Raw is enabled for the single compressed files, and a raw
// read without compression is taken for no archive.
ReaderHandle NewReader() {
    const LibArchive& la = LoadedLibArchive();
    ReaderHandle reader(la.archive_read_new());
    if (!reader) throw std::bad_alloc();
    struct archive* a = reader.get();
    la.archive_read_support_filter_gzip(a);
    la.archive_read_support_filter_bzip2(a);
    la.archive_read_support_filter_xz(a);
    la.archive_read_support_filter_zstd(a);
    // A zip is read through its directory, or from its start when it is cut.
    la.archive_read_support_format_zip(a);
    la.archive_read_support_format_tar(a);
    la.archive_read_support_format_cpio(a);
    la.archive_read_support_format_7zip(a);
    la.archive_read_support_format_iso9660(a);
    la.archive_read_support_format_lha(a);
    la.archive_read_support_format_raw(a);
    return reader;
}

// While an archive is read, this thread's character set is UTF-8: libarchive then gives the
// names an archive stores as Unicode (7z, Joliet, zip's UTF-8 names) as UTF-8 and the names
// it stores as plain bytes (tar, cpio, other zip names) unchanged. In the "C" locale it
// would turn every non-ASCII character of the former into "?".
class Utf8Names {
public:
    Utf8Names() {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8 != locale_t{}) previous_ = ::uselocale(utf8);
    }
    ~Utf8Names() {
        if (previous_ != locale_t{}) ::uselocale(previous_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t previous_{};
};

std::string ReasonOf(struct archive* reader) {
    const char* text = LoadedLibArchive().archive_error_string(reader);
    return text && *text ? std::string(text) : std::string("damaged archive");
}

// libarchive's own error for no format bidding: its number is not in the public header
// (ARCHIVE_ERRNO_FILE_FORMAT, EILSEQ where EFTYPE is missing), its text is fixed.
bool Unrecognised(struct archive* reader) {
    const char* text = LoadedLibArchive().archive_error_string(reader);
    return LoadedLibArchive().archive_errno(reader) == EILSEQ && text &&
           std::string_view(text) == "Unrecognized archive format";
}

std::optional<Compression> CompressionOf(struct archive* reader) {
    switch (LoadedLibArchive().archive_filter_code(reader, 0)) {
        case ARCHIVE_FILTER_GZIP: return Compression::Gzip;
        case ARCHIVE_FILTER_BZIP2: return Compression::Bzip2;
        case ARCHIVE_FILTER_XZ: return Compression::Xz;
        case ARCHIVE_FILTER_ZSTD: return Compression::Zstd;
        default: return std::nullopt;
    }
}

int FormatOf(struct archive* reader) {
    return LoadedLibArchive().archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK;
}

// A binary cpio that libarchive took on its magic number alone, though its first header is
// none: a data file that happens to start with those two bytes. The file's start is looked
// at only when it is not compressed, as its head then holds the header.
bool ImplausibleBinaryCpio(struct archive* reader, std::span<const std::uint8_t> head) {
    const int format = LoadedLibArchive().archive_format(reader);
    return (format == ARCHIVE_FORMAT_CPIO_BIN_LE || format == ARCHIVE_FORMAT_CPIO_BIN_BE) &&
           !CompressionOf(reader) && !PlausibleBinaryCpio(head);
}

std::string NameOf(struct archive_entry* entry) {
    if (const char* name = LoadedLibArchive().archive_entry_pathname(entry)) return name;
    if (const char* name = LoadedLibArchive().archive_entry_pathname_utf8(entry)) return name;
    return {};
}

// Results of libarchive that do not end an archive in a row before it is taken for one that
// makes no progress.
constexpr int RetryLimit = 64;

// One archive, read from its first header to its end.
class MemberWalk {
public:
    MemberWalk(struct archive* reader, const std::string& path, const FileMask& mask,
               std::uint64_t skipBudget, std::span<std::uint8_t> window, MemberSink& sink)
        : la_(LoadedLibArchive()),
          reader_(reader),
          path_(path),
          mask_(mask),
          skipBudget_(skipBudget),
          window_(window),
          sink_(sink),
          compression_(CompressionOf(reader)),
          // Skipping a member decompresses it in a compressed stream, and in a 7z, whose
          // members may share one compressed block: libarchive does not say which.
          skipDecompresses_(compression_ || FormatOf(reader) == ARCHIVE_FORMAT_7ZIP) {}

    // Walks the entries from `entry`, the first one, which `status` came with.
    void Walk(int status, struct archive_entry* entry) {
        int retries = 0;
        for (;;) {
            if (status == ARCHIVE_EOF) return;
            if (status == ARCHIVE_FATAL) throw Error(path_, ReasonOf(reader_));
            if (status == ARCHIVE_OK || status == ARCHIVE_WARN) {
                retries = 0;
                if (FormatOf(reader_) == ARCHIVE_FORMAT_RAW) {
                    // The one member of a compressed file; its end is not looked for, as
                    // that would decompress all of it.
                    Entry(entry, CompressedMemberName(path_, *compression_));
                    return;
                }
                if (!Entry(entry, NameOf(entry))) return;
            } else {
                // ARCHIVE_RETRY or ARCHIVE_FAILED: this entry is lost, the next may not be.
                if (++retries > RetryLimit) throw Error(path_, ReasonOf(reader_));
                const std::string name = NameOf(entry);
                if (la_.archive_entry_filetype(entry) == AE_IFREG && Matches(name)) {
                    sink_.MemberFailure(name, ReasonOf(reader_));
                }
            }
            status = la_.archive_read_next_header(reader_, &entry);
        }
    }

private:
    bool Matches(std::string_view name) const { return mask_.Matches(MemberBaseName(name)); }

    // Reads one entry. False when the archive cannot go on after it.
    bool Entry(struct archive_entry* entry, const std::string& name) {
        std::uint64_t consumed = 0;
        // A hard link's data is its target's, listed under the target's name; an entry
        // without a name is no file a record could name.
        const bool regular = la_.archive_entry_filetype(entry) == AE_IFREG &&
                             la_.archive_entry_hardlink(entry) == nullptr && !name.empty();
        if (regular && Matches(name)) {
            if (la_.archive_entry_is_data_encrypted(entry)) {
                sink_.MemberFailure(name, "encrypted");
            } else {
                const la_ssize_t got = ReadWindow();
                if (got < 0) {
                    sink_.MemberFailure(name, ReasonOf(reader_));
                    if (got == ARCHIVE_FATAL) return false;
                } else {
                    consumed = static_cast<std::uint64_t>(got);
                    sink_.Member(name, ScanBytes(window_.first(consumed)));
                }
            }
        }
        if (skipDecompresses_) ChargeSkip(entry, consumed);
        return true;
    }

    // The member's first bytes into window_: their number, or libarchive's error status.
    la_ssize_t ReadWindow() {
        std::size_t got = 0;
        while (got < window_.size()) {
            const la_ssize_t read =
                la_.archive_read_data(reader_, window_.data() + got, window_.size() - got);
            if (read < 0) return read;
            if (read == 0) break;
            got += static_cast<std::size_t>(read);
        }
        return static_cast<la_ssize_t>(got);
    }

    // Counts what the next header will skip of this entry against the budget, before it is
    // skipped. An entry of unknown size is read through here instead, counted as it goes.
    void ChargeSkip(struct archive_entry* entry, std::uint64_t consumed) {
        if (la_.archive_entry_size_is_set(entry)) {
            const la_int64_t size = la_.archive_entry_size(entry);
            if (size > 0 && static_cast<std::uint64_t>(size) > consumed) {
                Charge(static_cast<std::uint64_t>(size) - consumed);
            }
            return;
        }
        for (;;) {
            const la_ssize_t read = la_.archive_read_data(reader_, window_.data(), window_.size());
            if (read <= 0) return;  // an error shows again at the next header
            Charge(static_cast<std::uint64_t>(read));
        }
    }

    void Charge(std::uint64_t bytes) {
        skipped_ += bytes;
        if (skipped_ > skipBudget_) throw Error(path_, "too much data to skip");
    }

    const LibArchive& la_;
    struct archive* reader_;
    const std::string& path_;
    const FileMask& mask_;
    std::uint64_t skipBudget_;
    std::span<std::uint8_t> window_;
    MemberSink& sink_;
    std::optional<Compression> compression_;
    bool skipDecompresses_;
    std::uint64_t skipped_ = 0;  // decompressed bytes skipped so far
};

}  // namespace

ArchiveReader::ArchiveReader(std::string_view mask, std::uint64_t skipBudget)
    : mask_(mask), skipBudget_(skipBudget) {}

std::optional<FileContents> ArchiveReader::Read(int descriptor, off_t size,
                                                const std::string& path, MemberSink& sink,
                                                std::chrono::steady_clock::time_point* headRead) {
    source_.Reset(descriptor, size);
    const std::span<const std::uint8_t> head = source_.Head(path);
    if (headRead) *headRead = std::chrono::steady_clock::now();
    if (!MayBeArchive(head, source_.AfterHead(), descriptor, size)) return ScanBytes(head);
    try {
        LoadedLibArchive();
    } catch (const std::runtime_error& error) {
        throw Error(path, error.what());
    }

    const Utf8Names utf8;
    const ReaderHandle reader = NewReader();
    source_.Connect(reader.get());

    // Opening recognises the compression and the format. It fails as "unrecognized" on no
    // archive, otherwise on a compressed stream that cannot be decompressed (libarchive then
    // no longer says which compression it was) or on a failed read.
    if (LoadedLibArchive().archive_read_open1(reader.get()) != ARCHIVE_OK) {
        if (Unrecognised(reader.get())) {
            return ScanBytes(source_.Head(path));
        }
        throw Error(path, ReasonOf(reader.get()));
    }
    struct archive_entry* entry = nullptr;
    const int status = LoadedLibArchive().archive_read_next_header(reader.get(), &entry);
    const int format = FormatOf(reader.get());
    // No archive: nothing recognised, nothing but raw bytes, or an archive without a single
    // entry (a data file that starts with 512 zero bytes reads as an empty tar).
    const bool recognised =
        CompressionOf(reader.get()).has_value() ||
        (format != 0 && format != ARCHIVE_FORMAT_RAW && !ImplausibleBinaryCpio(reader.get(), head));
    if (!recognised || status == ARCHIVE_EOF) return ScanBytes(source_.Head(path));

    MemberWalk walk(reader.get(), path, mask_, skipBudget_, window_, sink);
    walk.Walk(status, entry);
    return std::nullopt;
}

}  // namespace nametables
