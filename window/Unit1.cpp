#include "window/Unit1.h"

#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "contents/ScanContents.h"
#include "listing/FileRecord.h"
#include "listing/ListingFile.h"
#include "platform/core/Paths.h"
#include "platform/qt/Application.h"
#include "settings/SettingsFile.h"
#include "walk/ListingSinks.h"
#include "walk/ScanReader.h"
#include "walk/Walk.h"
#include "window/FindWindow.h"

namespace nametables {

namespace {

// Disables the browse panel and the export button while an export walks the file list,
// so the list cannot change under it; enables them again however the walk ends.
class ExportLock {
public:
    explicit ExportLock(std::initializer_list<TControl*> controls) : controls_(controls) {
        for (TControl* control : controls_) control->SetEnabled(false);
    }
    ~ExportLock() {
        for (TControl* control : controls_) control->SetEnabled(true);
    }
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

private:
    std::vector<TControl*> controls_;
};

// Reads a file of the file list by its path, as a click shows it.
TForm1::ScanFile ScanByPath(const std::string& path) {
    return [&path] { return ScanListedFile(path); };
}

}  // namespace

// The layout: every control at its place, in pixels of the client area.
TForm1::TForm1(TForm1Options options)
    : Label1(*this, "Label1", {8, 8, 44, 13}),
      Label2(*this, "Label2", {104, 8, 44, 13}),
      Label3(*this, "Label3", {200, 8, 44, 13}),
      Label4(*this, "Label4", {296, 8, 45, 13}),
      lbl(*this, "lbl", {8, 461, 89, 16}),
      lb1(*this, "lb1", {8, 24, 89, 425}),
      lb2(*this, "lb2", {104, 24, 89, 425}),
      lb3(*this, "lb3", {200, 24, 89, 425}),
      lb4(*this, "lb4", {296, 24, 89, 425}),
      Button2(*this, "Button2", {392, 456, 145, 25}),
      flb(*this, "flb", {392, 184, 145, 265}),
      dlb(*this, "dlb", {392, 48, 145, 129}),
      dcb(*this, "dcb", {392, 24, 145, 19}),
      options_(std::move(options)) {
    SetCaption(std::string(CaptionPrefix));
    SetClientSize(547, 488);
    SetFont(TFont{8, TColor::WindowText});

    Label1.SetCaption("System A");
    Label2.SetCaption("System B");
    Label3.SetCaption("System C");
    Label4.SetCaption("System D");
    // What a screen reader calls each control: a column by the title above it.
    lb1.SetAccessibleName("System A");
    lb2.SetAccessibleName("System B");
    lb3.SetAccessibleName("System C");
    lb4.SetAccessibleName("System D");
    flb.SetAccessibleName("Files");
    dlb.SetAccessibleName("Directories");
    dcb.SetAccessibleName("Drive");
    lbl.SetAccessibleName("Status");

    lbl.SetAutoSize(false);
    lbl.SetFont(TFont{10, TColor::Red});

    int tabOrder = 0;
    for (TListBox* column : {&lb1, &lb2, &lb3, &lb4}) {
        column->SetItemHeight(13);
        column->SetTabOrder(tabOrder++);
    }
    Button2.SetCaption("Export Contents To ASCII");
    Button2.SetTabOrder(4);
    flb.SetItemHeight(13);
    flb.SetTabOrder(5);
    dlb.SetItemHeight(16);
    dlb.SetTabOrder(6);
    dcb.SetTabOrder(7);

    OnCreate = [this] { FormCreate(); };
    OnClose = [this] { FormClose(); };
    flb.OnChange = [this] { flbChange(); };
    dlb.OnChange = [this] { dlbChange(); };
    dcb.OnChange = [this] { dcbChange(); };
    Button2.OnClick = [this] { Button2Click(); };
    OnDropPath = [this](const std::string& path) { OpenPath(path); };
    // A file gone from the list when it was read again is no longer named; the columns keep
    // its tables.
    flb.OnSelectionGone = [this] { SetCaption(BaseCaption + " "); };
    // The Find window: from anywhere in the window, and from the browse lists' menus.
    AddShortcut("Ctrl+F", [this] { FindNameClick(); });
    const MenuCommand findName{"Find Name...", [this] { FindNameClick(); }};
    flb.MenuCommands = {findName};
    dlb.MenuCommands = {findName, {"Add Folder to Catalogue...", [this] { AddFolderClick(); }}};
    OnClosed = [this] {
        if (finder_) finder_->MainWindowClosed();
    };
    for (TListBox* column : {&lb1, &lb2, &lb3, &lb4}) {
        column->ShownRecord = [this] { return ShownRecord(); };
    }
}

TForm1::~TForm1() = default;

void TForm1::FindNameClick() {
    if (!finder_) {
        finder_ = std::make_unique<FindWindow>(
            *this, FindWindowOptions{options_.openCatalogue, options_.findStatePath});
    }
    finder_->Show();
}

void TForm1::AddFolderClick() {
    FindNameClick();
    finder_->AddFolder(dlb.Directory(), flb.Mask());
}

void TForm1::FormCreate() {
    BaseCaption = Caption();
    ApplySettings();
    flb.SetItemIndex(0);
    flbChange();
}

// Opens the browse panel where the last run left it. A place that cannot be applied (a
// drive or directory that is gone, a value that cannot be a path) raises once the mask is
// applied, and the window opens where it is, with the saved mask.
void TForm1::ApplySettings() {
    if (options_.settingsPath.empty()) return;
    const SettingsFile settings(options_.settingsPath);
    const std::string mask = settings.ReadString("Mask", "*.*");

    std::exception_ptr placeError;
    try {
        // Without a stored drive, the drive the program was started on; an empty one keeps it.
        const std::string drive = settings.ReadString("Drive", dcb.Drive());
        if (!drive.empty()) dcb.SetDrive(drive);
        dlb.SetDirectory(settings.ReadString("Directory", ""));
    } catch (...) {
        placeError = std::current_exception();
    }
    flb.SetMask(mask);
    if (placeError) std::rethrow_exception(placeError);
}

void TForm1::FormClose() {
    if (options_.settingsPath.empty()) return;
    SettingsFile settings(options_.settingsPath);
    settings.WriteStrings(
        {{"Drive", dcb.Drive()}, {"Directory", dlb.Directory()}, {"FileName", flb.FileName()}});
}

void TForm1::flbChange() {
    const std::string path = flb.FileName();
    ShowFile(path, ScanByPath(path));
}

std::shared_ptr<const ShownTables> TForm1::ShowFile(const std::string& path, const ScanFile& scan) {
    SetCaption(BaseCaption + " " + FileNamePart(path));
    // Nothing selected (a list read anew) names no file: as for a file that does not exist,
    // nothing is scanned, no "Busy" painted and no events let through; the columns keep
    // what they show.
    if (path.empty()) return nullptr;
    std::shared_ptr<const ShownTables> contents;
    try {
        contents = LoadContents(scan);
    } catch (...) {
        shownPath_ = path;  // its columns are emptied
        shown_.reset();
        throw;
    }
    if (contents) {
        shownPath_ = path;
        shown_ = contents;
    }
    return contents;
}

void TForm1::dlbChange() { flb.SetDirectory(dlb.Directory()); }

void TForm1::dcbChange() { dlb.SetDrive(dcb.Drive()); }

std::shared_ptr<const ShownTables> TForm1::LoadContents(const std::string& path) {
    if (path.empty()) return nullptr;  // no file: nothing to show
    return LoadContents(ScanByPath(path));
}

std::shared_ptr<const ShownTables> TForm1::LoadContents(const ScanFile& scan) {
    const std::array<TListBox*, TablesPerFile> columns{&lb1, &lb2, &lb3, &lb4};
    lbl.SetCaption("Busy");
    std::shared_ptr<const ShownTables> contents;
    try {
        // Paint "Busy" before the scan. An export lets events through only now and then.
        if (!exporting_) {
            Application().ProcessMessages();
        } else if (exportPacer_.Due()) {
            const auto before = Application().Yields().time;
            Application().ProcessMessages();
            exportPacer_.FrameTook(Application().Yields().time - before);
        }
        if (const std::optional<FileContents> scanned = scan()) {
            contents = ShownTablesOf(*scanned);
        }
    } catch (...) {
        for (TListBox* column : columns) column->Items().Clear();
        lbl.SetCaption("");
        throw;
    }
    if (contents) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k < contents->contents.size()) {
                columns[k]->Items().Assign(contents, contents->columns.Columns()[k]);
            } else {
                columns[k]->Items().Clear();
            }
        }
    }
    lbl.SetCaption("");
    return contents;
}

std::shared_ptr<const ShownTables> TForm1::ShownTablesOf(const FileContents& scanned) {
    // An export shows thousands of files, and a block of this size is slow to allocate and
    // free: the tables of a file shown before are made anew in place once the columns have
    // let them go.
    for (std::shared_ptr<ShownTables>& made : madeTables_) {
        if (made && made.use_count() == 1) {
            made->Assign(scanned);
            return made;
        }
    }
    std::shared_ptr<ShownTables>& slot = madeTables_[nextTablesSlot_];
    nextTablesSlot_ = (nextTablesSlot_ + 1) % madeTables_.size();
    slot = std::make_shared<ShownTables>(scanned);
    return slot;
}

std::vector<std::string> TForm1::ShownRecord() const {
    const FileContents none{};
    const TableColumns noTables(none);
    return ListingLines(RecordCaption(shownPath_), (shown_ ? shown_->columns : noTables).Columns());
}

void TForm1::Button2Click() {
    // The list of a directory that has gone is no listing of it: LIST.TXT stays as it is.
    flb.RequireDirectoryListed();
    // LIST.TXT goes into the directory list's directory. A file list that could not follow
    // it shows another directory's files, which do not belong there.
    if (flb.Directory() != dlb.Directory()) {
        throw Error(dlb.Directory(),
                    "not exported: the file list could not follow and shows " + flb.Directory());
    }
    const std::unique_ptr<ListingFile> created = CreateListing();
    if (!created) return;  // the user chose not to save it elsewhere
    ListingFile& listing = *created;
    ExportEnd end;
    try {
        end = ExportListing(listing);
    } catch (...) {
        // The records of the files before the failure stay; the failure is what is reported.
        try {
            listing.Close();
        } catch (...) {
        }
        throw;
    }
    listing.Close();
    // LIST.TXT has replaced the complete listing with a part of it: say so. (A close that
    // stopped the walk ends the program without a box.)
    if (end.stopped) {
        Application().ShowMessage("Export stopped: " + FileNamePart(listing.Path()) +
                                      " holds the records of " + std::to_string(end.records) +
                                      " of the " + std::to_string(end.files) +
                                      " files in the list.",
                                  listing.Path());
    }
}

TForm1::ExportEnd TForm1::ExportListing(ListingFile& listing) {
    ExportLock lock{&dcb, &dlb, &flb, &Button2};
    exporting_ = true;
    exportPacer_.Restart();
    struct EndOfWalk {
        TForm1& form;
        ~EndOfWalk() {
            form.exporting_ = false;
            // Clicks and keys made during the walk have no effect after it.
            Application().DropHeldInputAtEnd();
        }
    } endOfWalk{*this};

    // The files as the list shows them now, joined to its directory: not read again.
    const int count = flb.Items().Count();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(flb.Items()[i]);
    Operand shown;
    shown.path = flb.Directory();
    shown.shownFiles = &names;
    OperandList operands({shown});

    ExportEnd end{.files = count};
    // The window's step for each file: select it, name it in the caption and show its
    // tables, as a click does. The record holds what the window now shows; a file gone
    // since the list was read shows nothing new and gets none. The first file that cannot
    // be read ends the export.
    class ExportStep : public FileReader, public SinkSteps {
    public:
        ExportStep(TForm1& form, ListingFile& listing, ExportEnd& end)
            : SinkSteps(sink_, [](const Error& error) { throw error; }),
              form_(form),
              listing_(listing),
              end_(end) {}

        std::chrono::steady_clock::duration Read(const FoundFile& file, WalkSteps&) override {
            form_.flb.SetItemIndex(index_++);
            // The file is read through the directory the walk holds, where its stat was
            // made. Read-ahead is told how long the storage took: the time the window
            // spends showing the file, or letting events through, is not the disk's.
            std::chrono::steady_clock::duration took{};
            FileStatus status;
            const std::shared_ptr<const ShownTables> shown = form_.ShowFile(file.path, [&] {
                const auto start = std::chrono::steady_clock::now();
                std::optional<FileContents> scanned = ScanFoundFile(file, status);
                took = std::chrono::steady_clock::now() - start;
                return scanned;
            });
            if (shown) Record(WalkRecord{file.path, {}, status, shown->contents});
            return took;
        }

        bool FileDone(const FoundFile&) override {
            if (!record_.empty()) {
                listing_.AppendRecord(record_);
                ++end_.records;
            }
            record_.clear();
            if (!form_.CloseRequested() && !form_.StopRequested()) return true;
            end_.stopped = index_ < end_.files;
            return false;
        }

    private:
        std::string record_;
        TextSink sink_{record_, CaptionName::FileNamePart};
        TForm1& form_;
        ListingFile& listing_;
        ExportEnd& end_;
        int index_ = 0;
    } step(*this, listing, end);
    // On a cold disk the next files are asked for while this one is shown.
    Walk(operands, WalkOptions{}, step, step, WhenUnreadable::StopTheWalk);
    Application().ProcessMessages();  // the last file shown is painted
    return end;
}

}  // namespace nametables
