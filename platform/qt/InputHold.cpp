#include "platform/qt/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace nametables {

InputHold::InputHold() { QCoreApplication::instance()->installEventFilter(this); }

InputHold::~InputHold() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool InputHold::IsUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

namespace {

constexpr const char* OwnInputProperty = "nametablesOwnInput";

}  // namespace

void InputHold::SetOwnsItsInput(QWidget& window) { window.setProperty(OwnInputProperty, true); }

bool InputHold::eventFilter(QObject* receiver, QEvent* event) {
    // Input is held where it reaches a widget, after the window has routed it there: each
    // held event then carries its place in that widget and acts there when it is delivered,
    // whatever the mouse did in between.
    if (!receiver->isWidgetType() || !IsUserInput(*event)) return false;
    const QWidget& widget = *static_cast<QWidget*>(receiver);
    if (widget.window()->property(OwnInputProperty).toBool()) return false;
    if (InModalWindow(widget)) return false;
    if (ImmediateKey(receiver, *event)) return true;
    if (!holding_) return false;
    held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
    return true;  // not delivered now
}

bool InputHold::InModalWindow(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return false;
    // Windows behind a modal box take no input from the window system: a popup open now
    // is the box's own (a list dropped down in a file dialog).
    if (widget.window()->windowType() == Qt::Popup) return true;
    for (const QWidget* inside = &widget; inside != nullptr; inside = inside->parentWidget()) {
        if (inside == modal) return true;
    }
    return false;
}

bool InputHold::ImmediateKey(QObject* receiver, const QEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Q && modifiers == Qt::ControlModifier && close_) {
        close_(receiver);
        return true;
    }
    if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier && holding_ && stop_) {
        stop_();
        return true;
    }
    return false;
}

void InputHold::Deliver() {
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (auto& [receiver, event] : held) {
        if (receiver) QCoreApplication::postEvent(receiver, event.release());
    }
}

void InputHold::Drop() {
    holding_ = false;
    held_.clear();
}

}  // namespace nametables
