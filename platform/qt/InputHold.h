#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

namespace nametables {

// Holds user input back while a handler runs: an application-wide event filter that, when
// holding, keeps the keys, mouse buttons and moves, wheel and touch events that reach widgets
// in a queue of its own instead of delivering them. Everything else (paint, resize, window-system
// events, close requests) goes through. The queue is then delivered in order or dropped.
//
// Input to a modal window (a message box or a file dialog that a handler opened and waits
// on) is never held or taken: the handler cannot go on until the user answers it.
class InputHold : public QObject {
public:
    InputHold();
    ~InputHold() override;

    void Start() { holding_ = true; }

    // The keys that are never held: Escape while holding asks the running handler to stop
    // (an export ends after the current file); Ctrl+Q asks the window it was typed in to
    // close, at any time.
    void SetImmediateKeys(std::function<void()> stop,
                          std::function<void(QObject* receiver)> close) {
        stop_ = std::move(stop);
        close_ = std::move(close);
    }

    // Stops holding and posts the held events to their receivers, in order.
    void Deliver();

    // Stops holding and forgets the held events.
    void Drop();

    static bool IsUserInput(const QEvent& event);

    // Whether the widget belongs to the modal window now open, or to a popup of it.
    static bool InModalWindow(const QWidget& widget);
    // Marks a top-level window whose input is its own: never held, and its Escape is its
    // own too (the Find window works beside a running export).
    static void SetOwnsItsInput(QWidget& window);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool ImmediateKey(QObject* receiver, const QEvent& event);

    bool holding_ = false;
    std::function<void()> stop_;
    std::function<void(QObject*)> close_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace nametables
