/*
 * Implements the drive selector, the directory list and the file list on Qt widgets. The drive
 * selector keeps listed_, the mount points in the combo's row order, and selects drive_ by finding
 * it there; it follows visits reported by the form's shared DriveState. Both lists point their
 * DirectoryWatch at a directory before reading it, and point it back when the read fails. The file
 * list keeps its names in items_ and copies them into the view's model only in Show, where
 * selecting_ keeps its own selection changes from firing OnChange.
 */
#include "platform/qt/FileControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/core/DriveState.h"
#include "platform/core/Error.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"
#include "platform/qt/ByteListModel.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/CopyMenu.h"
#include "platform/qt/DirectoryWatch.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/DriveCombo.h"
#include "platform/qt/Form.h"
#include "platform/qt/ListView.h"
#include "platform/qt/StandardIcons.h"

namespace nametables {

namespace {

// The directory list's view: Enter opens the current line, as a double-click does.
class DirectoryView : public ListView {
public:
    DirectoryView(QWidget* parent, std::function<void(int)> open)
        : ListView(parent), open_(std::move(open)) {}

protected:
    // Return and keypad Enter open the current row only when there is one. Any other key, or no
    // current row, goes to ListView's own handling.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid()) {
            open_(currentIndex().row());
            return;
        }
        ListView::keyPressEvent(event);
    }

private:
    std::function<void(int)> open_;
};

// Draws each line of the directory list indented by its depth.
class IndentDelegate : public QStyledItemDelegate {
public:
    IndentDelegate(const ByteListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, by the model's indent for the row, so the whole item,
        // highlight included, starts further right and still ends at the view's edge.
        indented.rect.setLeft(option.rect.left() + model_.Indent(index.row()));
        QStyledItemDelegate::paint(painter, indented, index);
    }

private:
    const ByteListModel& model_;
};

// Pixels per level: the root line is drawn at 0, the next path line at 8, and so on.
constexpr int IndentStep = 8;

}  // namespace

// ---- TDriveComboBox

TDriveComboBox::TDriveComboBox(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new DriveCombo(owner.Widget(), [this] { Refill(); }), name, bounds),
      drives_(owner.Drives()) {
    auto* combo = static_cast<QComboBox*>(Widget());
    // activated comes from user choices only, so a selection made in code never reaches UserChose.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { UserChose(index); });
    // When DriveState reports a visit to a directory on another drive, that drive is selected
    // without firing OnChange. An empty drive (a directory on no known drive) leaves the selection
    // alone.
    drives_.OnVisit([this](const std::string& drive) {
        if (!drive.empty() && drive != drive_) Show(drive);
    });
    Refill();
    // Runs after Refill, because the start directory's drive is looked up among the listed mount
    // points.
    Show(nametables::DriveOf(listed_, drives_.StartDirectory()));
}

std::string TDriveComboBox::DriveOf(const std::string& directory) const {
    return nametables::DriveOf(drives_.Drives(), directory);
}

void TDriveComboBox::Refill() {
    auto* combo = static_cast<QComboBox*>(Widget());
    const std::vector<LabelledDrive> drives = drives_.LabelledDrives();
    listed_.clear();
    const QIcon icon = DriveIcon(*combo->style());
    // Blocked while clearing and refilling, so the index changes this makes reach no handler.
    // ShowCurrent then selects drive_ again, or nothing when it is no longer listed.
    combo->blockSignals(true);
    combo->clear();
    // The label is shown only: the drive chosen, and what the handlers see, is its path.
    for (const LabelledDrive& drive : drives) {
        listed_.push_back(drive.mountPoint);
        combo->addItem(icon, DrawnText(DriveCaption(drive)));
    }
    combo->blockSignals(false);
    ShowCurrent();
}

void TDriveComboBox::ShowCurrent() {
    auto* combo = static_cast<QComboBox*>(Widget());
    const auto at = std::find(listed_.begin(), listed_.end(), drive_);
    combo->blockSignals(true);
    combo->setCurrentIndex(at == listed_.end() ? -1 : static_cast<int>(at - listed_.begin()));
    combo->blockSignals(false);
}

void TDriveComboBox::Show(const std::string& drive) {
    drive_ = drive;
    // A drive the list does not hold yet was mounted since it was read.
    if (std::find(listed_.begin(), listed_.end(), drive_) == listed_.end()) {
        // Refill ends in ShowCurrent, so both branches select drive_, or nothing if it is still
        // not listed.
        Refill();
    } else {
        ShowCurrent();
    }
}

void TDriveComboBox::SetDrive(const std::string& drive) {
    // Empty stays empty; any other name is made absolute from the root so that it compares with
    // the mount points in listed_.
    const std::string wanted = drive.empty() ? drive : AbsolutePath(drive, "/");
    if (wanted == drive_) return;
    // The drives are read again first, so a drive mounted since the last read is found. An unknown
    // drive throws with drive_ unchanged.
    Refill();
    if (std::find(listed_.begin(), listed_.end(), wanted) == listed_.end()) {
        throw Error(drive, "not a drive");
    }
    Show(wanted);
    Fire(OnChange);
}

void TDriveComboBox::UserChose(int index) {
    // -1 (no entry) and rows past listed_ are ignored; choosing the drive already selected fires
    // nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= listed_.size()) return;
    if (listed_[index] == drive_) return;
    drive_ = listed_[index];
    Fire(OnChange);
}

// ---- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new DirectoryView(owner.Widget(), [this](int row) { Open(row); }), name,
               bounds),
      drives_(owner.Drives()),
      watch_(std::make_unique<DirectoryWatch>(
          owner.Watches(), [this](const DirectoryEvent& event) { return Concerns(event); },
          [this] { Reread(false); })),
      model_(new ByteListModel(DrawnText, Widget())),
      directory_(drives_.StartDirectory()) {
    auto* view = static_cast<DirectoryView*>(Widget());
    view->setModel(model_);
    view->setItemDelegate(new IndentDelegate(*model_, view));
    QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                     [this](const QModelIndex& index) { Open(index.row()); });
    model_->SetItemHeight(16);
    new CopyMenu(*view, nullptr, &MenuCommands);
    Fill();
}

TDirectoryListBox::~TDirectoryListBox() = default;

void TDirectoryListBox::SetItemHeight(int height) { model_->SetItemHeight(height); }

bool TDirectoryListBox::Fill(bool withSubdirectories) {
    // Watched before listing, so a subdirectory made while ListSubdirectories runs still calls for
    // a re-read. Without subdirectories, only the path lines are shown.
    watch_->Watch(directory_);
    const std::vector<std::string> subdirectories =
        withSubdirectories ? ListSubdirectories(directory_) : std::vector<std::string>{};

    std::vector<std::string> lines{"/"};
    std::vector<std::string> rowPaths{"/"};
    // Splits directory_ at each '/'. For "/usr/lib": at=1 gives end=4, so "usr" and "/usr". Then
    // at=5 finds no '/', and min clamps npos to 8, giving "lib" and "/usr/lib". At at=9 the loop
    // ends. For "/" the loop never runs.
    for (std::size_t at = 1; at < directory_.size();) {
        const std::size_t end = std::min(directory_.find('/', at), directory_.size());
        lines.push_back(directory_.substr(at, end - at));
        rowPaths.push_back(directory_.substr(0, end));
        at = end + 1;
    }
    const std::size_t pathLines = lines.size();
    for (const std::string& name : subdirectories) {
        lines.push_back(name);
        rowPaths.push_back(JoinPath(directory_, name));
    }
    rowPaths_ = std::move(rowPaths);
    // The path lines spell the directory: the same lines are the same list.
    const int currentLine = static_cast<int>(pathLines) - 1;
    // The first currentLine+1 lines spell the directory, so an equal line index and equal lines
    // mean the same directory and subdirectories. The model, marked line and scroll position then
    // stay as they are.
    if (currentLine == currentLine_ && lines == *model_->Shared()) return false;

    const QStyle* style = Widget()->style();
    const QIcon open = FolderIcon(*style, true);
    const QIcon closed = FolderIcon(*style, false);
    std::vector<QIcon> icons;
    std::vector<int> indents;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const bool onPath = row < pathLines;
        icons.push_back(onPath ? open : closed);
        // Path lines indent by depth. Every subdirectory sits one step below the current
        // directory, so under "/usr" (two path lines) they get 16.
        indents.push_back(static_cast<int>(onPath ? row : pathLines) * IndentStep);
    }
    model_->Assign(std::move(lines));
    model_->SetDecorations(std::move(icons), std::move(indents));
    currentLine_ = currentLine;
    ShowCurrentLine();
    return true;
}

void TDirectoryListBox::ShowCurrentLine() {
    auto* view = static_cast<QListView*>(Widget());
    view->selectionModel()->setCurrentIndex(model_->index(currentLine_),
                                            QItemSelectionModel::ClearAndSelect);
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
    if (directory.empty()) return;
    // Relative paths resolve from the current directory. The equality check comes after resolving,
    // so "." or the same path fires nothing, while an unusable path throws first.
    const std::string target = AbsolutePath(directory, directory_);
    RequireDirectory(target);
    if (target == directory_) return;

    const std::string previous = directory_;
    directory_ = target;
    // If Fill throws, directory_ and the watch go back to the previous directory before the
    // exception goes on.
    try {
        Fill();
    } catch (...) {
        directory_ = previous;
        watch_->Watch(directory_);
        throw;
    }
    // Reported to the form's DriveState only after the move succeeded; OnChange follows.
    drives_.Visit(directory_);
    Fire(OnChange);
}

void TDirectoryListBox::SetDrive(const std::string& drive) {
    std::string directory = drives_.CurrentDirectoryOf(drive);
    try {
        RequireDirectory(directory);
    } catch (const Error&) {
        directory = drive;  // the directory last seen there has gone: the drive's root
    }
    try {
        SetDirectory(directory);
    } catch (...) {
        // The list stays where it was; the drive selector goes back to showing its drive.
        drives_.Visit(directory_);
        throw;
    }
}

void TDirectoryListBox::Open(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rowPaths_.size()) return;
    // Copied into the lambda, because SetDirectory's Fill replaces rowPaths_ while the move runs.
    const std::string path = rowPaths_[row];
    Fire([this, path] {
        try {
            SetDirectory(path);
        } catch (...) {
            // The user's click marked the line that could not be entered: mark the
            // directory the list still shows.
            ShowCurrentLine();
            throw;
        }
    });
}

// ---- TFileListBox

TFileListBox::TFileListBox(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new ListView(owner.Widget()), name, bounds),
      model_(new ByteListModel(DrawnText, Widget())),
      items_(ShowWhenDue()),
      watch_(std::make_unique<DirectoryWatch>(
          owner.Watches(),
          // Only regular files are listed (a link may lead to one), never hidden ones.
          [](const DirectoryEvent& event) {
              return !event.isDirectory && !event.name.starts_with('.');
          },
          [this] { Reread(false); })),
      directory_(owner.Drives().StartDirectory()) {
    auto* view = static_cast<ListView*>(Widget());
    view->setModel(model_);
    // Watched before the first listing (default mask "*.*"), so no change made during it is
    // missed.
    watch_->Watch(directory_);
    items_.Assign(ListFiles(directory_, mask_));
    new CopyMenu(
        *view,
        [this](int row) {
            std::optional<QString> entry, path;
            // Outside the list (row -1 or past the end), both copy choices are left without text.
            if (row >= 0 && row < items_.Count()) {
                entry = ClipboardText(items_[row]);
                path = ClipboardText(JoinPath(directory_, items_[row]));
            }
            return std::vector<CopyChoice>{{"Copy Name", entry}, {"Copy Path", path}};
        },
        &MenuCommands);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this, view] {
                         // selecting_ is set while Show changes the selection itself, so only a
                         // user's change reaches UserSelected. An emptied selection reports -1.
                         if (selecting_) return;
                         const QModelIndexList rows = view->selectionModel()->selectedRows();
                         UserSelected(rows.isEmpty() ? -1 : rows.front().row());
                     });
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::SetItemHeight(int height) { model_->SetItemHeight(height); }

void TFileListBox::SetDirectory(const std::string& directory) {
    const std::string target = AbsolutePath(directory, directory_);
    // Resolved from the current directory; the same directory does nothing and is not re-read.
    if (target == directory_) return;
    ReadList(target, mask_);
}

void TFileListBox::SetMask(const std::string& mask) {
    // Masks are compared as written, so an equivalent mask spelled differently still re-reads.
    if (mask == mask_) return;
    ReadList(directory_, mask);
}

void TFileListBox::ReadList(const std::string& directory, const std::string& mask) {
    // The new directory is watched before it is listed. If listing throws, the watch goes back to
    // directory_ and nothing below changes.
    watch_->Watch(directory);
    std::vector<std::string> names;
    try {
        names = ListFiles(directory, mask);
    } catch (...) {
        watch_->Watch(directory_);  // the list stays where it was
        throw;
    }
    // Committed only after ListFiles succeeded: the new directory and mask, nothing selected, and
    // the directory no longer marked unread.
    directory_ = directory;
    mask_ = mask;
    unread_ = false;
    itemIndex_ = -1;
    keptPlace_ = ListPlace();  // another list, shown from its start
    items_.Assign(std::move(names));
    Fire(OnChange);
}

void TFileListBox::SetItemIndex(int index) {
    Select(index >= 0 && index < items_.Count() ? index : -1);
}

void TFileListBox::Select(int index) {
    itemIndex_ = index;
    // Marks this selection for Show to scroll into view once.
    selectionSet_ = true;
    Changed();
}

void TFileListBox::Show() {
    auto* view = static_cast<ListView*>(Widget());
    selecting_ = true;
    // Compares the shared lists themselves, so the model is handed items_' list only when it holds
    // another one.
    if (model_->Shared() != items_.Shared()) model_->Assign(items_.Shared());
    if (itemIndex_ < 0) {
        view->selectionModel()->clear();
    } else {
        view->selectionModel()->setCurrentIndex(model_->index(itemIndex_),
                                                QItemSelectionModel::ClearAndSelect);
    }
    if (keptPlace_) {
        // Applied once: a place kept at a re-read, or reset by ReadList, is dropped after it is
        // restored.
        keptPlace_->Restore(*view, *model_->Shared());
        keptPlace_.reset();
    }
    // A re-read keeps the selection where a user scrolled it (out of view, maybe).
    if (selectionSet_ && itemIndex_ >= 0) view->scrollTo(model_->index(itemIndex_));
    selectionSet_ = false;
    selecting_ = false;
}

void TFileListBox::UserSelected(int index) {
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Fire(OnChange);
}

std::string TFileListBox::FileName() const {
    if (itemIndex_ < 0) return {};
    return JoinPath(directory_, items_[itemIndex_]);
}

}  // namespace nametables
