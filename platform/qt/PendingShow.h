#pragma once

#include <functional>

namespace nametables {

// What a control (or a form) has yet to show. Its state, read through its accessors, is
// always current; pushing it into Qt's widgets and models is what waits. Outside any handler
// a change shows at once. Inside one it shows when the handler lets events through
// (TApplication::ProcessMessages, before any event is handled) and when the outermost
// handler returns, once however often it changed: a walk that selects and fills for every
// file costs the widgets one update per frame, and every painted frame shows the state as it
// was when events were let through.
class PendingShow {
public:
    explicit PendingShow(std::function<void()> show) : show_(std::move(show)) {}
    ~PendingShow();

    PendingShow(const PendingShow&) = delete;
    PendingShow& operator=(const PendingShow&) = delete;

    // The state changed: shows it now, or queues it with the application.
    void Changed();

private:
    friend class TApplication;

    std::function<void()> show_;
    bool pending_ = false;
};

}  // namespace nametables
