// The browse controls follow the file system: what each shows is read again when it
// changes (see DirectoryWatch) and on F5, without running a handler.
#include <algorithm>
#include <optional>

#include "platform/core/DriveState.h"
#include "platform/core/Error.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"
#include "platform/qt/ByteListModel.h"
#include "platform/qt/DirectoryWatch.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/ListPlace.h"
#include "platform/qt/ListView.h"

namespace nametables {

void TDriveComboBox::Reread(bool) { Refill(); }

void TDirectoryListBox::Reread(bool reportErrors) {
    auto* view = static_cast<QListView*>(Widget());
    const QModelIndex current = view->currentIndex();
    const std::string currentPath =
        current.isValid() && static_cast<std::size_t>(current.row()) < rowPaths_.size()
            ? rowPaths_[current.row()]
            : std::string();
    const ListPlace place = ListPlace::Of(*view, rowPaths_);

    std::optional<Error> error;
    try {
        RequireDirectory(directory_);
        Fill();
    } catch (const Error& e) {
        // The directory has gone: the path down to it stays, to move elsewhere from.
        error = e;
        Fill(false);
    }
    const auto at = std::find(rowPaths_.begin(), rowPaths_.end(), currentPath);
    if (at != rowPaths_.end()) {
        const int row = static_cast<int>(at - rowPaths_.begin());
        view->selectionModel()->setCurrentIndex(model_->index(row),
                                                QItemSelectionModel::ClearAndSelect);
    }
    place.Restore(*view, rowPaths_);

    // A mount that came or went may have put the directory on another drive.
    drives_.Visit(directory_);
    if (reportErrors && error) throw *error;
}

void TFileListBox::Reread(bool reportErrors) {
    std::vector<std::string> names;
    try {
        names = ListFiles(directory_, mask_);
    } catch (const Error&) {
        ShowListKeepingSelection({});  // the directory has gone
        if (reportErrors) throw;
        return;
    }
    watch_->Watch(directory_);
    ShowListKeepingSelection(std::move(names));
}

void TFileListBox::ShowListKeepingSelection(std::vector<std::string> names) {
    if (names == items_.Entries()) return;
    // The place is read from what the view shows, which is the same until the entries are
    // shown (see Show): a second re-read before then keeps the place the first one found.
    if (!keptPlace_) {
        keptPlace_ = ListPlace::Of(*static_cast<ListView*>(Widget()), *model_->Shared());
    }
    int index = -1;
    if (itemIndex_ >= 0) {
        const auto at = std::find(names.begin(), names.end(), items_[itemIndex_]);
        if (at != names.end()) index = static_cast<int>(at - names.begin());
    }
    // The selection is set before the entries, so that the view is never shown a row
    // the new list does not have.
    itemIndex_ = index;
    items_.Assign(std::move(names));
}

}  // namespace nametables
