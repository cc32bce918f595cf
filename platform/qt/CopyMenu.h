#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/Controls.h"

class QAbstractItemView;

namespace nametables {

// Something a list offers to copy: a menu entry and the text it copies, as the clipboard
// takes it (see Clipboard.h); none: the entry is shown disabled, as "Copy Name" with
// nothing selected.
struct CopyChoice {
    std::string label;
    std::optional<QString> text;
};

// Gives a list view Ctrl+C, which copies the first choice, and a context menu of all the
// choices, then the commands. The choices are asked for when the key or the menu comes, for
// a row: the one under the pointer that opened the menu, else the selected one (-1: none).
// A list without choices keeps the view's own Ctrl+C.
class CopyMenu : public QObject {
public:
    using Choices = std::function<std::vector<CopyChoice>(int row)>;

    CopyMenu(QAbstractItemView& view, Choices choices,
             const std::vector<MenuCommand>* commands = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedRow() const;
    void ShowMenu(int row, const QPoint& globalPosition);

    QAbstractItemView& view_;
    Choices choices_;
    const std::vector<MenuCommand>* commands_;  // the list's own; may be null
};

}  // namespace nametables
