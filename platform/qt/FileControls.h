#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/Controls.h"
#include "platform/qt/ListPlace.h"

namespace nametables {

class DriveState;
class DirectoryWatch;
struct DirectoryEvent;

// The drive selector: lists the machine's drives (mounted volumes, named by their mount
// points, with a volume's label after its path where it has one), read again whenever it
// opens.
class TDriveComboBox : public TControl {
public:
    TDriveComboBox(TForm& owner, const std::string& name, const TBounds& bounds);

    const std::string& Drive() const noexcept { return drive_; }

    // Selects another drive and fires OnChange; the current drive changes nothing; anything
    // that is not a drive raises Error naming it.
    void SetDrive(const std::string& drive);

    // The drive that holds the directory (empty when none does).
    std::string DriveOf(const std::string& directory) const;

    std::function<void()> OnChange;

    // The list follows mounts and unmounts; the selected drive stays (the directory list
    // shows the drive that holds its directory when that changes).
    void Reread(bool reportErrors) override;

private:
    void Refill();                        // reads the drives again
    void ShowCurrent();                   // selects drive_ in the list, without firing
    void Show(const std::string& drive);  // selects without firing
    void UserChose(int index);

    DriveState& drives_;
    std::vector<std::string> listed_;  // the drives in the list, in its order
    std::string drive_;
};

// The directory list: the path from "/" down to the current directory, one line each,
// then the directory's subdirectories. Double-click or Enter on a line moves there.
class TDirectoryListBox : public TControl {
public:
    TDirectoryListBox(TForm& owner, const std::string& name, const TBounds& bounds);
    ~TDirectoryListBox() override;

    const std::string& Directory() const noexcept { return directory_; }

    // Moves to the directory (relative paths from the current one) and fires OnChange when
    // it is another one. "" does nothing. A path that is not a searchable directory raises
    // Error naming it, and the list stays where it was.
    void SetDirectory(const std::string& directory);

    // Moves to the drive's current directory.
    void SetDrive(const std::string& drive);

    void SetItemHeight(int height);

    std::function<void()> OnChange;
    // What its context menu offers.
    std::vector<MenuCommand> MenuCommands;

    // Follows its directory: re-read when its subdirectories change and on F5, keeping its
    // lines as they are when none changed. When the directory itself has gone, only the path
    // down to it is shown, until it comes back.
    void Reread(bool reportErrors) override;

private:
    // Shows the lines of directory_; false when they are the lines shown already, which
    // then stay as they are (marked line, scrolling).
    bool Fill(bool withSubdirectories = true);
    void ShowCurrentLine();  // marks the line of the directory the list shows
    void Open(int row);
    // Whether a change in the directory may change its subdirectories' lines.
    bool Concerns(const DirectoryEvent& event) const;

    DriveState& drives_;
    std::unique_ptr<DirectoryWatch> watch_;
    class ByteListModel* model_;  // owned by the widget
    std::string directory_;
    std::vector<std::string> rowPaths_;  // the directory each line stands for
    int currentLine_ = 0;                // the line of directory_
};

// The file list: the regular files of a directory whose names match the mask, sorted by
// name. Setting Directory or Mask to another value re-reads the list, leaves nothing
// selected and fires OnChange; ItemIndex selects without firing; a user's selection fires
// OnChange when it differs from the one before. The list follows its directory (see Reread).
// Ctrl+C copies the selected name; its context menu copies the name or the path of the file
// under the pointer: the bytes as they are, each control byte as its control picture.
class TFileListBox : public TControl {
public:
    TFileListBox(TForm& owner, const std::string& name, const TBounds& bounds);
    ~TFileListBox() override;

    const std::string& Directory() const noexcept { return directory_; }
    void SetDirectory(const std::string& directory);

    const std::string& Mask() const noexcept { return mask_; }
    void SetMask(const std::string& mask);

    // -1 when nothing is selected. An index outside the list selects nothing.
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index);

    // The selected entry's full path, or "" when nothing is selected.
    std::string FileName() const;

    const TStrings& Items() const noexcept { return items_; }

    void SetItemHeight(int height);

    std::function<void()> OnChange;
    // What its context menu offers after the copies.
    std::vector<MenuCommand> MenuCommands;

    // Re-read when files are created, removed or renamed in the directory, and on F5: the
    // selected file stays selected while it is listed; when it is gone, nothing is, and
    // OnSelectionGone tells the form. A directory that has gone shows empty until it comes
    // back.
    void Reread(bool reportErrors) override;

    // A re-read left nothing selected where a file was. No handler runs: the form only
    // stops naming the file.
    std::function<void()> OnSelectionGone;

    // Raises Error naming the directory unless the list stands for a directory that is
    // there: one gone since it was read, or gone when it was last read, is not listed.
    void RequireDirectoryListed() const;

private:
    void ReadList(const std::string& directory, const std::string& mask);
    void ShowListKeepingSelection(std::vector<std::string> names);
    void Select(int index);  // selects without firing
    void UserSelected(int index);
    // The entries, scrolled to the place kept for them, then the selection, scrolled into
    // view when it was set.
    void Show() override;

    ByteListModel* model_;  // owned by the widget
    TStrings items_;
    std::unique_ptr<DirectoryWatch> watch_;
    std::string directory_;
    std::string mask_ = "*.*";
    int itemIndex_ = -1;
    bool unread_ = false;     // the directory could not be read at the last re-read
    bool selecting_ = false;  // our own selection, not the user's
    // Until the entries are shown: where the list was scrolled when it was read again, or
    // the start for a list of another directory or mask.
    std::optional<ListPlace> keptPlace_;
    bool selectionSet_ = false;  // by ItemIndex, until shown: scrolled into view
};

}  // namespace nametables
