#pragma once

#include <QListView>

namespace nametables {

// The list view under every list control: one selection, rows of one height (so a fill
// of many entries lays out at once), no horizontal scroll bar.
class ListView : public QListView {
public:
    explicit ListView(QWidget* parent);
};

}  // namespace nametables
