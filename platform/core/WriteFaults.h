#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nametables {

// The steps of writing a file that a test may make fail.
enum class WriteStep { Create, Write, Fsync, Rename, Close };

// The one seam through which tests make the program's file writes fail (a full disk, a
// read-only place, a failing rename). Production code never installs one: every writer
// asks at each step, and with none installed every step runs.
class WriteFaults {
public:
    virtual ~WriteFaults() = default;

    // Before `step` of writing the file at `path`: 0 lets it run, an errno makes it fail so.
    // Before a Write of `count` bytes to a file holding `written` bytes, the answer may also
    // lower `count`: the file takes only that many (a disk filling up).
    virtual int Before(WriteStep step, const std::string& path, std::uint64_t written,
                       std::size_t& count) = 0;
};

// Installs `faults` for every write of the process while the object lives.
class ScopedWriteFaults {
public:
    explicit ScopedWriteFaults(WriteFaults& faults);
    ~ScopedWriteFaults();
    ScopedWriteFaults(const ScopedWriteFaults&) = delete;
    ScopedWriteFaults& operator=(const ScopedWriteFaults&) = delete;

private:
    WriteFaults* previous_;
};

// What a writer asks before `step`: 0, or the errno the step fails with.
int WriteFault(WriteStep step, const std::string& path);
// The same before writing `count` bytes to a file holding `written`; may lower `count`.
int WriteFault(const std::string& path, std::uint64_t written, std::size_t& count);

}  // namespace nametables
