#include "platform/qt/ListPlace.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <string_view>
#include <unordered_map>

namespace nametables {

ListPlace ListPlace::Of(const QAbstractItemView& view, std::span<const std::string> entries) {
    ListPlace place;
    const QRect lines = view.viewport()->rect();
    const QModelIndex first = view.indexAt(lines.topLeft());
    // An empty list, one never laid out, or one at its start: kept at its start.
    if (!first.isValid() || first.row() == 0) return place;
    place.scrolled_ = view.verticalScrollBar()->value();
    const QModelIndex last = view.indexAt(lines.bottomLeft());
    const auto size = static_cast<int>(entries.size());
    const int end = last.isValid() ? std::min(last.row() + 1, size) : size;
    for (int row = first.row(); row < end; ++row) place.shown_.push_back(entries[row]);
    return place;
}

void ListPlace::Restore(QAbstractItemView& view, std::span<const std::string> entries) const {
    std::unordered_map<std::string_view, int> lineOf;
    for (std::size_t line = 0; line < shown_.size(); ++line) {
        lineOf.emplace(shown_[line], static_cast<int>(line));
    }
    // The first shown entry that is still listed takes the first line; those above it on
    // the lines shown have gone, as a line in the middle closes up when its entry goes.
    int line = static_cast<int>(shown_.size());
    int row = -1;
    for (std::size_t at = 0; at < entries.size() && line > 0; ++at) {
        const auto found = lineOf.find(entries[at]);
        if (found != lineOf.end() && found->second < line) {
            line = found->second;
            row = static_cast<int>(at);
        }
    }
    if (row < 0) {
        view.doItemsLayout();  // the scroll bar's range follows the new entries first
        view.verticalScrollBar()->setValue(scrolled_);
        return;
    }
    view.scrollTo(view.model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

}  // namespace nametables
