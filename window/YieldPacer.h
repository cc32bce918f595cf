#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace nametables {

// Decides when a long walk lets events through: at once the first time, then whenever the
// interval has passed since the last time. About sixty times a second keeps the window
// painted and a close request seen within a frame, at a small cost per file. Where a frame
// takes long to paint (a slow or remote display), frames come less often, so that painting
// takes at most a twentieth of the walk, but never less often than four times a second.
class YieldPacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Duration = std::chrono::steady_clock::duration;

    explicit YieldPacer(Clock clock = std::chrono::steady_clock::now,
                        Duration interval = std::chrono::milliseconds(16))
        : clock_(std::move(clock)), interval_(interval) {}

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The next Due() is true.
    void Restart() {
        started_ = false;
        frame_ = {};
    }

    bool Due() {
        const auto now = clock_();
        const Duration wait = std::clamp(WalkPerFrame * frame_, interval_, LongestWait);
        if (started_ && now - last_ < wait) return false;
        started_ = true;
        last_ = now;
        return true;
    }

    // How long letting events through took the last time it was due.
    void FrameTook(Duration frame) { frame_ = frame; }

private:
    static constexpr int WalkPerFrame = 20;
    static constexpr Duration LongestWait = std::chrono::milliseconds(250);

    Clock clock_;
    Duration interval_;
    Duration frame_{};
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

}  // namespace nametables
