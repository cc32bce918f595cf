#include "platform/qt/FirstPaintReport.h"

#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nametables {

namespace {

// Watches the window for its first paint event. The window paints before its children, and
// the whole frame is painted and flushed within the same event, so the time is taken when
// the event loop comes back, and the watcher goes.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, int fd) : QObject(&window), fd_(fd) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { Report(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Report() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        char line[48];
        const int length = std::snprintf(line, sizeof line, "%lld.%09ld\n",
                                         static_cast<long long>(now.tv_sec), now.tv_nsec);
        // Whoever asked reads the line; a reader gone is not the window's concern.
        while (::write(fd_, line, static_cast<std::size_t>(length)) < 0 && errno == EINTR) {
        }
        ::close(fd_);
        deleteLater();
    }

    int fd_;
    bool reported_ = false;
};

}  // namespace

void ReportFirstPaint(QWidget& window) {
    const char* value = std::getenv(FirstPaintVariable);
    if (value == nullptr || *value == '\0') return;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd < 0 || fd > 1 << 20) return;
    new FirstPaintWatcher(window, static_cast<int>(fd));
}

}  // namespace nametables
