/*
 * Shows a control's state at once outside handlers, and otherwise queues it with the application
 * once.
 */
#include "platform/qt/PendingShow.h"

#include "platform/qt/Application.h"

namespace nametables {

PendingShow::~PendingShow() {
    if (pending_) Application().Forget(*this);
}

void PendingShow::Changed() {
    // Already queued: one show covers every later change.
    if (pending_) return;
    if (!Application().InHandler()) {
        show_();
        return;
    }
    pending_ = true;
    Application().Queue(*this);
}

}  // namespace nametables
