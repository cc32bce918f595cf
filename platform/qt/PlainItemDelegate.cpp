#include "platform/qt/PlainItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace nametables {

namespace {

// Whether the row is one that the Fusion style draws as background, one line of text and
// focus frame, with the text taking the whole row: the case drawn here.
bool IsPlainRow(const QStyle& style, const QStyleOptionViewItem& option) {
    constexpr auto Unsupported = QStyleOptionViewItem::HasCheckIndicator |
                                 QStyleOptionViewItem::HasDecoration |
                                 QStyleOptionViewItem::WrapText;
    return (option.features & Unsupported) == 0 && (option.state & QStyle::State_Editing) == 0 &&
           option.showDecorationSelected && option.direction == Qt::LeftToRight &&
           option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
           style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// The text of the row laid out as the style lays it out to draw it, when it takes one line
// and fits in `width`: then the style draws it as it stands, not elided.
bool LayOutFitting(QTextLayout& layout, const QStyleOptionViewItem& option, int width) {
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    bool fits = false;
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        fits = line.naturalTextWidth() <= width && !layout.createLine().isValid();
    }
    layout.endLayout();
    return fits;
}

// Draws the row as QCommonStyle's CE_ItemViewItem does for a plain row; false when its text
// does not fit on one line, before anything is drawn.
bool DrawPlainRow(const QStyle& style, const QStyleOptionViewItem& option, QPainter& painter,
                  const QWidget* widget) {
    const int textMargin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(textMargin, 0, -textMargin, 0);
    QTextLayout layout(option.text, option.font);
    if (!option.text.isEmpty() && !LayOutFitting(layout, option, textRect.width())) return false;

    painter.save();
    painter.setClipRegion(painter.hasClipping() ? (painter.clipRegion() & option.rect)
                                                : QRegion(option.rect));
    style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);

    QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    if (!option.text.isEmpty()) {
        painter.setPen(option.palette.color(group, (option.state & QStyle::State_Selected)
                                                       ? QPalette::HighlightedText
                                                       : QPalette::Text));
        // Centred vertically in the row as the style centres it.
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);
        layout.draw(&painter, QPointF(textRect.x(), placed.top()));
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            focusGroup,
            (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
    }
    painter.restore();
    return true;
}

}  // namespace

void PlainItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QWidget* widget = row.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    if (IsPlainRow(*style, row) && DrawPlainRow(*style, row, *painter, widget)) {
        ++rowsDrawnHere_;
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
}

}  // namespace nametables
