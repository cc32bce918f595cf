/*
 * Runs catalogue work on background threads. SearchWorker keeps one thread that sleeps until a
 * text waits, then takes the newest text with its serial and passes stop_ to Find, so a later
 * Search can cut that search short. An answer goes to deliver_ only if no newer serial arrived
 * during the search. AddWorker starts a new thread for each add and refuses while one is running;
 * it joins the previous, finished thread before starting the next.
 */
#include "window/CatalogueWorkers.h"

#include <exception>

namespace nametables {

// ---- SearchWorker

SearchWorker::SearchWorker(NameCatalogue& catalogue, Deliver deliver)
    : catalogue_(catalogue), deliver_(std::move(deliver)), thread_([this] { Run(); }) {}

SearchWorker::~SearchWorker() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        // ending_ ends the wait loop, and stop_ cuts a running Find short, so join does not wait
        // out a whole search.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::uint64_t SearchWorker::Search(std::string text) {
    std::uint64_t serial = 0;
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(text);
        // The first Search returns 1; a newer call always carries a larger serial.
        serial = ++serial_;
        stop_ = true;  // the running search is overtaken
    }
    wake_.notify_one();
    return serial;
}

void SearchWorker::Run() {
    for (;;) {
        std::string text;
        std::uint64_t serial = 0;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wakeups and notifications that come before the
            // wait.
            wake_.wait(lock, [this] { return ending_ || waiting_.has_value(); });
            if (ending_) return;
            text = std::move(*waiting_);
            waiting_.reset();
            serial = serial_;
            // stop_ is cleared under the lock, so any Search from here on sets it again and stops
            // this search.
            stop_ = false;
        }
        Answer answer;
        answer.serial = serial;
        try {
            answer.found = catalogue_.Find(text, stop_);
        } catch (const std::exception& e) {
            answer.error = e.what();
        }
        {
            const std::lock_guard lock(mutex_);
            // The check runs after Find, under the lock: a Search during the search raised
            // serial_, so its answer is dropped.
            if (ending_ || serial != serial_) continue;  // overtaken: nobody wants it
        }
        deliver_(std::move(answer));
    }
}

// ---- AddWorker

AddWorker::AddWorker(NameCatalogue& catalogue, Events events)
    : catalogue_(catalogue), events_(std::move(events)) {}

AddWorker::~AddWorker() {
    stop_ = true;
    Join();
}

void AddWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

bool AddWorker::Start(const std::string& directory, const std::string& mask) {
    if (running_) return false;
    Join();  // the thread of the add before, which has ended
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, directory, mask] {
        std::optional<AddFolderSummary> summary;
        std::string error;
        try {
            summary = catalogue_.Add(directory, mask, events_.progress, stop_);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // running_ falls before ended runs, so Running() is already false inside the ended
        // handler.
        running_ = false;
        events_.ended(std::move(summary), std::move(error));
    });
    return true;
}

}  // namespace nametables
