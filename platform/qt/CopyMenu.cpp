/*
 * Filters events of a list view and its viewport. Ctrl+C copies the first choice offered for the
 * selected row. A context menu lists the choices for the row under the pointer, or else the
 * selected row, followed by the commands. The choices are asked for anew on each key press or
 * menu, so they always reflect the list as it is at that moment. The menu deletes itself once it
 * closes.
 */
#include "platform/qt/CopyMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "platform/qt/Application.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/DrawnText.h"

namespace nametables {

CopyMenu::CopyMenu(QAbstractItemView& view, Choices choices,
                   const std::vector<MenuCommand>* commands)
    : QObject(&view), view_(view), choices_(std::move(choices)), commands_(commands) {
    // Key presses arrive at the view itself.
    view_.installEventFilter(this);
    // A right click reaches the view's viewport, not the view.
    view_.viewport()->installEventFilter(this);
}

bool CopyMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && choices_) {
        const std::vector<CopyChoice> choices = choices_(SelectedRow());
        // If the first choice has no text, nothing is copied, but the key is still consumed.
        if (!choices.empty() && choices.front().text) CopyToClipboard(*choices.front().text);
        return true;  // never the view's own copy, which would copy the drawn text
    }
    if (event->type() == QEvent::ContextMenu) {
        const auto& menuEvent = *static_cast<QContextMenuEvent*>(event);
        int row = SelectedRow();
        // A menu opened from the keyboard uses the selection, and so does a click on empty space
        // below the rows.
        if (menuEvent.reason() == QContextMenuEvent::Mouse) {
            const QModelIndex under =
                view_.indexAt(view_.viewport()->mapFromGlobal(menuEvent.globalPos()));
            if (under.isValid()) row = under.row();
        }
        ShowMenu(row, menuEvent.globalPos());
        return true;
    }
    return false;
}

int CopyMenu::SelectedRow() const {
    // The first selected row, or -1 when nothing is selected.
    const QModelIndexList rows = view_.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CopyMenu::ShowMenu(int row, const QPoint& globalPosition) {
    auto* menu = new QMenu(&view_);
    // The menu frees itself after it closes, since popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<CopyChoice> choices;
    if (choices_) choices = choices_(row);
    for (CopyChoice& choice : choices) {
        QAction* action = menu->addAction(DrawnText(choice.label));
        action->setEnabled(choice.text.has_value());
        if (choice.text) {
            QObject::connect(action, &QAction::triggered, menu,
                             [text = std::move(*choice.text)] { CopyToClipboard(text); });
        }
    }
    if (commands_ != nullptr) {
        // A separator appears only between two groups that both have entries.
        if (!choices.empty() && !commands_->empty()) menu->addSeparator();
        for (const MenuCommand& command : *commands_) {
            QAction* action = menu->addAction(DrawnText(command.label));
            QObject::connect(action, &QAction::triggered, menu, [handler = command.onClick] {
                if (handler) Application().Dispatch(handler);
            });
        }
    }
    if (menu->isEmpty()) {
        // A menu with no entries is never shown.
        delete menu;
        return;
    }
    // Not exec(): the menu holds no event loop of its own.
    menu->popup(globalPosition);
}

}  // namespace nametables
