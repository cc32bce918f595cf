#pragma once

#include <chrono>
#include <functional>

namespace nametables {

// Decides when a long walk lets events through: at once the first time, then whenever the
// interval has passed since the last time. About sixty times a second keeps the window
// painted and a close request seen within a frame, at a small cost per file.
class YieldPacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit YieldPacer(
        Clock clock = std::chrono::steady_clock::now,
        std::chrono::steady_clock::duration interval = std::chrono::milliseconds(16))
        : clock_(std::move(clock)), interval_(interval) {}

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The next Due() is true.
    void Restart() { started_ = false; }

    bool Due() {
        const auto now = clock_();
        if (started_ && now - last_ < interval_) return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    Clock clock_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

}  // namespace nametables
