/*
 * Lists one file when archives are asked for. It opens the file as a regular file and hands the
 * descriptor to an ArchiveReader. MemberRecords then turns each member's contents or failure into
 * output records and reports. An Error about the file itself is reported and written as a file
 * failure, and the run goes on.
 */
#include "cli/ArchiveInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/TerminalText.h"
#include "platform/core/OpenFile.h"
#include "platform/core/Paths.h"

namespace nametables {

namespace {

// Closes a descriptor at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // The descriptor is closed on every way out of ListWithArchives, including an Error raised by
    // the reader.
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// An archive's members as the lister's records.
class MemberRecords : public MemberSink {
public:
    MemberRecords(const std::string& path, std::string& out, const RecordStyle& style,
                  const ReportError& report)
        : path_(path), out_(out), style_(style), report_(report) {}

    void Member(std::string_view name, const FileContents& contents) override {
        AppendMemberRecord(out_, path_, name, contents, style_);
    }
    void MemberFailure(std::string_view name, std::string_view reason) override {
        // A member failure is both reported and written as a failure record; the reader may then
        // go on with later members.
        report_(Error(path_, QuoteName(name) + ": " + std::string(reason)));
        AppendMemberFailure(out_, path_, name, reason, style_);
    }

private:
    const std::string& path_;
    std::string& out_;
    const RecordStyle& style_;
    const ReportError& report_;
};

}  // namespace

void ListWithArchives(const ListedFile& file, ArchiveReader& reader, std::string& out,
                      const RecordStyle& style, const ReportError& report) {
    try {
        struct stat info {};
        int fd = -1;
        try {
            fd = OpenRegularFile(file.path, O_RDONLY, info);
        } catch (const Error&) {
            // Only a file of a directory's list may have vanished without a word.
            if (file.fromDirectory && !FileExists(file.path)) return;
            throw;
        }
        const Descriptor descriptor(fd);
        MemberRecords members(file.path, out, style, report);
        // The size passed to the reader is the one OpenRegularFile filled in. Only when Read gives
        // contents does the file get its own record; members were written through MemberRecords
        // during the call.
        if (const auto contents = reader.Read(descriptor.Get(), info.st_size, file.path, members)) {
            AppendFileRecord(out, file.path, *contents, style);
        }
    } catch (const Error& error) {
        // Each Error, whether from opening or from reading, is reported and also written as the
        // file's failure record, so the listing still names the file.
        report(error);
        AppendFileFailure(out, file.path, error, style);
    }
}

}  // namespace nametables
