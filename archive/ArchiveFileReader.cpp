#include "archive/ArchiveFileReader.h"

#include <unistd.h>

#include "walk/ScanReader.h"

namespace nametables {

namespace {

// An archive's members as the walk's records of the archive.
class MemberSteps : public MemberSink {
public:
    MemberSteps(const FoundFile& file, const FileStatus& status, WalkSteps& steps)
        : file_(file), status_(status), steps_(steps) {}

    void Member(std::string_view name, const FileContents& contents) override {
        steps_.Record(WalkRecord{file_.path, name, status_, contents});
    }
    void MemberFailure(std::string_view name, std::string_view reason) override {
        steps_.MemberUnreadable(file_, name, Error(file_.path, std::string(reason)));
    }

private:
    const FoundFile& file_;
    const FileStatus& status_;
    WalkSteps& steps_;
};

// Closes a descriptor at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::chrono::steady_clock::duration ArchiveFileReader::Read(const FoundFile& file,
                                                            WalkSteps& steps) {
    const auto start = std::chrono::steady_clock::now();
    struct stat info {};
    const int fd = OpenFoundFile(file, info);
    if (fd < 0) return std::chrono::steady_clock::now() - start;
    const Descriptor descriptor(fd);
    const FileStatus status = StatusOf(info);
    MemberSteps members(file, status, steps);
    // The storage's time is the open and the read of the first bytes, as for a plain scan:
    // looking for archive signatures and decompressing are not, and must not start
    // read-ahead over a cached tree.
    std::chrono::steady_clock::time_point headRead = start;
    const std::optional<FileContents> contents =
        archives_.Read(descriptor.Get(), info.st_size, file.path, members, &headRead);
    if (contents) {
        steps.Record(WalkRecord{file.path, {}, status, *contents});
    } else {
        steps.ArchiveListed(file, status);
    }
    return headRead - start;
}

}  // namespace nametables
