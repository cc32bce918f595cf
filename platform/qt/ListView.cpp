/*
 * Sets up the list view under every list control, so each one selects, scrolls and draws rows
 * alike.
 */
#include "platform/qt/ListView.h"

#include "platform/qt/PlainItemDelegate.h"

namespace nametables {

ListView::ListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    // The view is the delegate's parent, which deletes it.
    setItemDelegate(new PlainItemDelegate(this));
}

}  // namespace nametables
