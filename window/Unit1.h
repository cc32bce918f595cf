#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contents/ScanContents.h"
#include "listing/ListingFile.h"
#include "platform/qt/Controls.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/Form.h"
#include "window/NameCatalogue.h"
#include "window/ShownTables.h"
#include "window/YieldPacer.h"

namespace nametables {

inline constexpr const char* ListingName = "LIST.TXT";

// What a window is created with besides its layout.
struct TForm1Options {
    // Where the browse panel's place is kept (CONFIG.INI); empty: nowhere.
    std::string settingsPath;
    // The catalogue the Find window searches, made when that window first opens; none: the
    // Find window says so.
    std::function<std::unique_ptr<NameCatalogue>()> openCatalogue;
    // Where the Find window's size is kept; empty: nowhere.
    std::string findStatePath;
};

class FindWindow;

// The main window: the four columns of the selected file's tables on the left, the browse
// panel on the right, the status label and the export button below.
class TForm1 : public TForm {
public:
    explicit TForm1(TForm1Options options = {});
    ~TForm1() override;

    TLabel Label1;
    TLabel Label2;
    TLabel Label3;
    TLabel Label4;
    TLabel lbl;    // "Busy" while a file is scanned
    TListBox lb1;  // System A
    TListBox lb2;  // System B
    TListBox lb3;  // System C
    TListBox lb4;  // System D
    TButton Button2;
    TFileListBox flb;
    TDirectoryListBox dlb;
    TDriveComboBox dcb;

    // The caption the window was created with; a file's name is shown after it.
    std::string BaseCaption;

    void FormCreate();
    void FormClose();
    void flbChange();
    void dlbChange();
    void dcbChange();
    void Button2Click();
    // Ctrl+F and "Find Name...": opens the Find window, or brings it to the front.
    void FindNameClick();
    // "Add Folder to Catalogue...": adds the directory shown and everything below it, the
    // files the mask selects, in the Find window.
    void AddFolderClick();

    // Shows the file at `path` as OpenPath does and brings the window to the front. A file
    // the mask hides raises Error saying so; the mask stays.
    void ShowFoundFile(const std::string& path);
    // ShowFoundFile, then selects slot `slot` (1 to 32) of table `system` (0 to 3) in its
    // column.
    void ShowFoundName(const std::string& path, int system, int slot);

    // An export's walk is running.
    bool Exporting() const noexcept { return exporting_; }

    // The Find window, once opened.
    FindWindow* Finder() const noexcept { return finder_.get(); }

    // Opens a file or folder as the user would pick it: its drive, its directory, then the
    // file. A file the list does not show leaves nothing selected and raises Error; so
    // does a path that does not exist, before anything changes.
    void OpenPath(const std::string& path);

    // Shows the tables of the file at `path` in the columns and hands them back (the columns
    // share them). A file gone since the list was read leaves the columns as they are and
    // gives nothing; a file that cannot be scanned empties them and raises Error.
    std::shared_ptr<const ShownTables> LoadContents(const std::string& path);
    // The same with the tables read by `scan` (nothing: the file has gone), which an export
    // reads through the walk that found the file.
    using ScanFile = std::function<std::optional<FileContents>()>;
    std::shared_ptr<const ShownTables> LoadContents(const ScanFile& scan);

    // The clock that paces an export's yields; tests replace it.
    void SetExportClock(YieldPacer::Clock clock) { exportPacer_.SetClock(std::move(clock)); }

private:
    // Names the file at `path` in the caption and shows its tables (LoadContents).
    std::shared_ptr<const ShownTables> ShowFile(const std::string& path, const ScanFile& scan);
    // The tables `scanned` as the columns share them.
    std::shared_ptr<const ShownTables> ShownTablesOf(const FileContents& scanned);
    void ApplySettings();
    // LIST.TXT in the directory shown; when that place cannot be written (read-only, no
    // permission), wherever the user chooses instead: null when the user declines.
    std::unique_ptr<ListingFile> CreateListing();
    // The record the export writes for the file whose tables the columns show, a line
    // each, without the line ends.
    std::vector<std::string> ShownRecord() const;
    // How a walk ended: the records it wrote of the files in the list, and whether Escape or
    // a close ended it before the last file.
    struct ExportEnd {
        int records = 0;
        int files = 0;
        bool stopped = false;
    };
    ExportEnd ExportListing(ListingFile& listing);

    TForm1Options options_;
    std::string shownPath_;                     // the file whose tables the columns show
    std::shared_ptr<const ShownTables> shown_;  // those tables; null when the columns are empty
    // The last tables made for the columns, to be made anew once nothing else holds them.
    std::array<std::shared_ptr<ShownTables>, 2> madeTables_;
    std::size_t nextTablesSlot_ = 0;
    bool exporting_ = false;  // an export's walk is running
    YieldPacer exportPacer_;
    std::unique_ptr<FindWindow> finder_;  // made when first opened
};

}  // namespace nametables
