#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nametables {

// Asks the kernel for the first bytes of the files a walk will read next, so that a walk over
// a cold disk, a USB stick or a network share has many reads in flight while it still reads
// and writes its files one at a time, in order.
//
// The walk adds the files it will read, in order, and tells where it is and how long its
// own read took. Nothing runs until reads show
// that the walk waits on the storage (a cached walk pays only the timing); then a few threads
// touch the next files exactly as the scanner opens them (stat first, regular files only,
// O_NONBLOCK, fstat) and ask for `window` bytes from the start with
// posix_fadvise(POSIX_FADV_WILLNEED), never more than `Ahead` files past the walk. Threads
// that have asked for every file they may are woken again in batches (WakeBatch), not for
// each file the walk reads or adds, so that a walk does not pay a wake-up per file.
//
// The threads block every signal and hold no lock while they touch a file. Destroying the
// object never waits for them: a thread stuck in a mount that does not answer is left to
// finish on its own, and it touches nothing but the state it shares with its siblings.
class ReadAhead {
public:
    // How many files past the walk are asked for at most. A deep queue keeps the storage
    // busy; the walk overtaking the requests would read whole files itself.
    static constexpr std::size_t Ahead = 1024;
    // How many threads touch files: the requests they make do not wait for the data, so a
    // few keep the queue full without taking the processor from the walk.
    static constexpr std::size_t Threads = 4;
    // How many files the threads, once they have asked for every file they may, wait for
    // before they are woken to ask again, unless the walk nears them or the list ends.
    static constexpr std::size_t WakeBatch = 64;
    // A read that takes this long came from the storage, not from the page cache. A file's
    // calls take 5 to 10 us from the cache, and a cold read from a fast virtual disk 100 to
    // 150 us: a bound above those would leave such a walk reading one file at a time.
    static constexpr std::chrono::microseconds SlowRead{50};
    // How many slow reads among the last RecentReads start the threads. Slow storage is slow
    // for most reads, though a cache in front of it answers some at once; a read from the
    // page cache that the scheduler happened to interrupt is slow too, but alone. Over a
    // walk of thousands of cached files a few such reads would start threads that only
    // open every file twice.
    static constexpr int SlowReadsToStart = 3;
    static constexpr int RecentReads = 8;

    // How a file is asked for; tests replace it to see which files are asked for.
    using Touch = std::function<void(const std::string& path, std::size_t window)>;

    // For a walk that gives its files as it goes (Add).
    explicit ReadAhead(std::size_t window, Touch touch = AskForWindow);
    // For a walk over `paths`, known from the start.
    ReadAhead(std::vector<std::string> paths, std::size_t window, Touch touch = AskForWindow);
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Appends the path of the next file the walk will read. The walk's list of the files
    // ahead of it is this one: it takes each path back (TakePath) when it reaches the file.
    void Add(std::string path);

    // The first path added and not taken yet, which leaves the list: the file the walk
    // reads now. The list must not be empty.
    std::string TakePath();

    // The walk has read the file added index-th (from 0), which took `took`. Starts the
    // threads once enough of the recent reads were slow, and lets them move on past `index`.
    void Reached(std::size_t index, std::chrono::steady_clock::duration took);

    // Touches the file at `path` as the scanner opens it and asks for its first `window`
    // bytes. Never blocks on a FIFO or a device: only a regular file is opened.
    static void AskForWindow(const std::string& path, std::size_t window);

    // Whether the threads were started.
    bool Started() const noexcept { return started_; }

private:
    struct Shared;
    void Start(std::size_t from);

    std::shared_ptr<Shared> shared_;
    std::uint32_t recentSlow_ = 0;  // bit k: whether the read k reads ago was slow
    bool started_ = false;
};

}  // namespace nametables
