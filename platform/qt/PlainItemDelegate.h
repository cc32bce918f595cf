#pragma once

#include <QStyledItemDelegate>

namespace nametables {

// Draws a list row of plain text as the style's own item drawing does, pixel for pixel, but
// lays its text out once instead of three times (the style lays it out to place it, to see
// whether it must be elided and to draw it). A full repaint of the window is mostly text
// layout, and an export or a walk through the file list repaints the four columns for every
// frame. Rows this shortcut does not cover (an icon, a check box, wrapped or elided text,
// right-to-left, a style other than Fusion) are drawn by the style itself.
class PlainItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // How many rows were drawn here rather than by the style, so far.
    long RowsDrawnHere() const { return rowsDrawnHere_; }

private:
    mutable long rowsDrawnHere_ = 0;
};

}  // namespace nametables
