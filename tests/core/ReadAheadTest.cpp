#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ReadAhead.h"

namespace nametables {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Names(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(std::to_string(i));
    return names;
}

// Records the files asked for; can hold every caller until released.
struct Recorder : std::enable_shared_from_this<Recorder> {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::size_t> asked;
    bool held = false;

    ReadAhead::Touch Touch() {
        // The threads keep the recorder alive for as long as they run.
        return [self = shared_from_this()](const std::string& path, std::size_t) {
            std::unique_lock lock(self->mutex);
            self->asked.insert(std::stoul(path));
            self->changed.notify_all();
            self->changed.wait(lock, [&] { return !self->held; });
        };
    }
    // Waits until the file `index` was asked for; false after a few seconds.
    bool WaitForFile(std::size_t index) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return asked.count(index) != 0; });
    }
    // Waits until `count` files were asked for; false after a few seconds.
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return asked.size() >= count; });
    }
};

// Cached reads, a few of them slowed down now and then (the scheduler ran something else
// meanwhile), never start the threads.
TEST(ReadAhead, CachedReadsStartNothing) {
    auto recorder = std::make_shared<Recorder>();
    ReadAhead readAhead(Names(100), 20003, recorder->Touch());
    for (std::size_t i = 0; i < 100; ++i) {
        const bool interrupted = i % 10 == 0 || i % 10 == 1;  // up to two slow reads in a row
        readAhead.Reached(i, interrupted ? std::chrono::microseconds(5000) : 10us);
    }
    EXPECT_FALSE(readAhead.Started());
    std::lock_guard lock(recorder->mutex);
    EXPECT_TRUE(recorder->asked.empty());
}

// Slow storage with a cache in front answers some reads at once: slow reads among fast ones
// start the threads all the same.
TEST(ReadAhead, SlowReadsAmongFastOnesStartTheThreads) {
    auto recorder = std::make_shared<Recorder>();
    ReadAhead readAhead(Names(100), 20003, recorder->Touch());
    const std::size_t slowAt[] = {0, 2, 5};
    std::size_t i = 0;
    for (const std::size_t slow : slowAt) {
        EXPECT_FALSE(readAhead.Started()) << "before read " << slow;
        for (; i < slow; ++i) readAhead.Reached(i, 10us);
        readAhead.Reached(i++, ReadAhead::SlowRead);
    }
    EXPECT_TRUE(readAhead.Started());
}

TEST(ReadAhead, SlowReadsAskForTheFilesAheadOfTheWalkOnly) {
    auto recorder = std::make_shared<Recorder>();
    const std::size_t files = ReadAhead::Ahead * 3;
    ReadAhead readAhead(Names(files), 20003, recorder->Touch());
    for (int i = 0; i < ReadAhead::SlowReadsToStart; ++i) {
        readAhead.Reached(static_cast<std::size_t>(i), ReadAhead::SlowRead);
    }
    ASSERT_TRUE(readAhead.Started());
    const std::size_t walk = ReadAhead::SlowReadsToStart - 1;  // the walk's place

    // Everything after the walk's place up to Ahead past it, and nothing beyond.
    ASSERT_TRUE(recorder->WaitFor(ReadAhead::Ahead));
    std::this_thread::sleep_for(50ms);  // room for a wrong extra request to show
    {
        std::lock_guard lock(recorder->mutex);
        EXPECT_EQ(*recorder->asked.begin(), walk + 1);
        EXPECT_EQ(*recorder->asked.rbegin(), walk + ReadAhead::Ahead);
        EXPECT_EQ(recorder->asked.size(), ReadAhead::Ahead);
    }

    // As the walk moves on, so do the requests, up to the last file.
    const std::size_t moved = walk + ReadAhead::Ahead / 2;
    for (std::size_t i = walk + 1; i <= moved; ++i) readAhead.Reached(i, 10us);
    EXPECT_TRUE(recorder->WaitForFile(moved + ReadAhead::Ahead));
    for (std::size_t i = moved + 1; i < files - ReadAhead::Ahead; ++i) readAhead.Reached(i, 10us);
    EXPECT_TRUE(recorder->WaitForFile(files - 1));
}

// Threads that asked for every file they may sleep until a batch of files is open to them,
// instead of waking for every file the walk reads: as the walk moves on one file at a time
// they stay less than a batch behind its reach, and the last files of the list are asked for
// however few remain.
TEST(ReadAhead, ThreadsHeldAheadOfTheWalkMoveOnInBatches) {
    auto recorder = std::make_shared<Recorder>();
    const std::size_t files = ReadAhead::Ahead + 3 * ReadAhead::WakeBatch + 10;
    ReadAhead readAhead(Names(files), 20003, recorder->Touch());
    for (int i = 0; i < ReadAhead::SlowReadsToStart; ++i) {
        readAhead.Reached(static_cast<std::size_t>(i), ReadAhead::SlowRead);
    }
    std::size_t place = ReadAhead::SlowReadsToStart - 1;  // the walk's place
    ASSERT_TRUE(recorder->WaitFor(ReadAhead::Ahead));

    const std::size_t moved = place + 2 * ReadAhead::WakeBatch;
    while (place < moved) readAhead.Reached(++place, 10us);
    EXPECT_TRUE(recorder->WaitForFile(place + ReadAhead::Ahead - (ReadAhead::WakeBatch - 1)));

    // The end of the list in reach: asked for to its last file, however few were left.
    place = files - ReadAhead::Ahead - 1;
    readAhead.Reached(place, 10us);
    EXPECT_TRUE(recorder->WaitForFile(files - 1));
}

TEST(ReadAhead, EndingTheWalkDoesNotWaitForAStuckRequest) {
    auto recorder = std::make_shared<Recorder>();
    recorder->held = true;  // every request blocks, as in a mount that does not answer
    {
        ReadAhead readAhead(Names(1000), 20003, recorder->Touch());
        for (int i = 0; i < ReadAhead::SlowReadsToStart; ++i) {
            readAhead.Reached(static_cast<std::size_t>(i), 1s);
        }
        ASSERT_TRUE(recorder->WaitFor(1));
    }  // returns although every thread is stuck
    {
        std::lock_guard lock(recorder->mutex);
        recorder->held = false;
    }
    recorder->changed.notify_all();
    // The released threads find the walk ended and ask for nothing more.
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(recorder->mutex);
    EXPECT_LE(recorder->asked.size(), ReadAhead::Threads);
}

TEST(ReadAhead, AskingForAFifoNeverOpensIt) {
    // A FIFO would block an open for reading until a writer comes.
    char dir[] = "/tmp/nametables-readahead-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ReadAhead::AskForWindow(fifo, 20003);  // returns: the test would hang otherwise
    ::unlink(fifo.c_str());
    ::rmdir(dir);
}

}  // namespace
}  // namespace nametables
