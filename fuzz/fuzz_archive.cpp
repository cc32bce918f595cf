// Feeds arbitrary bytes, as the content of a file, through the archive reader's member walk
// and checks what every result must hold: a file is either scanned itself or gives members,
// never both; every member has at most four tables; a member failure names a reason; an
// archive that ends in an error names the file. Memory and time per input are bounded by
// the reader itself (a member's first bytes only, a skip budget), the fuzzer's limits catch
// the rest.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/ArchiveReader.h"
#include "platform/core/Error.h"

namespace {

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_archive: %s\n", what);
    std::abort();
}

struct CheckedSink : nametables::MemberSink {
    std::size_t members = 0;
    void Member(std::string_view, const nametables::FileContents& contents) override {
        Check(contents.size() <= nametables::TablesPerFile, "a member with more than four tables");
        ++members;
    }
    void MemberFailure(std::string_view, std::string_view reason) override {
        Check(!reason.empty(), "a member failure without a reason");
    }
};

// Small enough that a compressed stream of zeros cannot hold one input for long.
constexpr std::uint64_t FuzzSkipBudget = 64ull << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("fuzz_archive", MFD_CLOEXEC);
    Check(fd >= 0, "no memfd");
    Check(::ftruncate(fd, 0) == 0, "ftruncate failed");
    Check(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "pwrite failed");

    static nametables::ArchiveReader reader("*", FuzzSkipBudget);
    CheckedSink sink;
    const std::string path = "fuzzed";
    try {
        const auto own = reader.Read(fd, static_cast<off_t>(size), path, sink);
        Check(!own || sink.members == 0, "a file scanned itself and giving members");
    } catch (const nametables::Error& error) {
        Check(error.Path() == path, "an archive's error names another file");
        Check(!error.Reason().empty(), "an archive's error without a reason");
    }
    return 0;
}
