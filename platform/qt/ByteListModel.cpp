/*
 * Keeps a list's rows as one shared, never-changed vector of byte strings and turns a row into
 * text only when the view asks for it in data(). Assign swaps in a whole new snapshot inside a
 * model reset and drops the icons and indents, so SetDecorations has to come after Assign for the
 * new rows. SetDecorations announces a change over every row without a reset. A row beyond the end
 * of the icon or indent vectors gets no icon and an indent of 0.
 */
#include "platform/qt/ByteListModel.h"

#include <QSize>

#include "platform/qt/DrawnText.h"

namespace nametables {

ByteListModel::ByteListModel(Converter converter, QObject* parent)
    : QAbstractListModel(parent),
      converter_(converter),
      entries_(std::make_shared<const std::vector<std::string>>()) {}

void ByteListModel::Assign(std::vector<std::string> entries) {
    Assign(std::make_shared<const std::vector<std::string>>(std::move(entries)));
}

void ByteListModel::Assign(Snapshot entries) {
    beginResetModel();
    entries_ = std::move(entries);
    // The decorations belong to the old rows, so they are dropped here rather than left to show
    // against different names.
    icons_.clear();
    indents_.clear();
    endResetModel();
}

void ByteListModel::SetDecorations(std::vector<QIcon> icons, std::vector<int> indents) {
    icons_ = std::move(icons);
    indents_ = std::move(indents);
    if (!entries_->empty()) {
        // With no rows, the last row would be -1, so no change is announced at all.
        emit dataChanged(index(0), index(static_cast<int>(entries_->size()) - 1));
    }
}

int ByteListModel::Indent(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < indents_.size() ? indents_[row] : 0;
}

int ByteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_->size());
}

QVariant ByteListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= entries_->size()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return converter_((*entries_)[row]);
        case Qt::AccessibleTextRole: {
            // A screen reader reads a name without the blanks that pad it to its width.
            QString text = converter_((*entries_)[row]);
            qsizetype end = text.size();
            while (end > 0 && text[end - 1] == u' ') --end;
            // For example, "AB  " becomes "AB", and a name made only of blanks becomes an empty
            // string.
            text.truncate(end);
            return text;
        }
        case Qt::ToolTipRole:
            return DrawnToolTip(converter_((*entries_)[row]));
        case Qt::DecorationRole:
            return row < icons_.size() ? QVariant(icons_[row]) : QVariant();
        case Qt::SizeHintRole:
            return QSize(1, itemHeight_);
        default:
            return {};
    }
}

}  // namespace nametables
