#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "window/NameCatalogue.h"

namespace nametables {

// Runs the Find window's searches on a thread of their own, the newest text first: a text
// given while a search runs stops that search (its answer is never delivered) and replaces
// any text still waiting, so typing never queues work behind it.
class SearchWorker {
public:
    struct Answer {
        std::uint64_t serial = 0;  // the Search call it answers
        std::optional<FindAnswer> found;
        std::string error;  // why the catalogue could not be searched, when found is empty
    };
    // Called on the worker's thread with each answer that was not overtaken.
    using Deliver = std::function<void(Answer)>;

    SearchWorker(NameCatalogue& catalogue, Deliver deliver);
    ~SearchWorker();  // stops the running search and waits for it

    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // Searches for `text` in place of whatever was asked before; returns the serial its
    // answer will carry.
    std::uint64_t Search(std::string text);

private:
    void Run();

    NameCatalogue& catalogue_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> waiting_;  // the newest text not yet started
    std::uint64_t serial_ = 0;            // of the newest text
    bool ending_ = false;
    std::atomic<bool> stop_{false};  // set to stop the running search
    std::thread thread_;
};

// Runs one add at a time on a thread of its own, reporting its progress and its end.
class AddWorker {
public:
    struct Events {
        NameCatalogue::ProgressReport progress;  // on the worker's thread
        // On the worker's thread when the add has ended: its summary, or why it failed.
        std::function<void(std::optional<AddFolderSummary>, std::string error)> ended;
    };

    AddWorker(NameCatalogue& catalogue, Events events);
    ~AddWorker();  // stops a running add after its current file and waits for it

    AddWorker(const AddWorker&) = delete;
    AddWorker& operator=(const AddWorker&) = delete;

    // Starts adding `directory` with `mask`; false when an add is running already.
    bool Start(const std::string& directory, const std::string& mask);
    bool Running() const noexcept { return running_; }
    // Asks the running add to stop after its current file.
    void Stop() noexcept { stop_ = true; }

private:
    void Join();

    NameCatalogue& catalogue_;
    Events events_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace nametables
