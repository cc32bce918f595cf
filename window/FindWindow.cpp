/*
 * Builds the catalogue and its two workers the first time the window is shown, and passes each
 * search to the search worker under a serial. Answers and add events come back on worker threads
 * and are posted to the view, so the handlers here run on the GUI thread. Only the answer to the
 * newest serial is shown. `note_`, set by an open, an add or a cancel, hides the search's
 * `status_` until the next key clears it. Add progress goes through `progressMutex_` with at most
 * one update posted at a time.
 */
#include "window/FindWindow.h"

#include <exception>
#include <utility>

#include "platform/core/Paths.h"
#include "platform/qt/Application.h"
#include "settings/WindowState.h"
#include "window/Unit1.h"

namespace nametables {

namespace {

// Picks the singular only for exactly one: Counted(1, "name", "names") gives "1 name", and a count
// of 0 gives "0 names".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "12 names in 3 files": results come ordered by path and member, so the names of a file
// (or of a member of an archive, counted as a file) are together.
std::string FoundText(const FindAnswer& answer) {
    if (answer.names.empty()) return "No name matches.";
    std::size_t files = 0;
    const CatalogueHit* last = nullptr;
    for (const CatalogueHit& found : answer.names) {
        // A new file is counted each time the path or the member differs from the hit before. For
        // example, hits in a.dsk, a.dsk, b.zip::x, b.zip::y count as 3 files.
        if (last == nullptr || last->path != found.path || last->member != found.member) ++files;
        last = &found;
    }
    return Counted(answer.names.size(), "name", "names") + " in " + Counted(files, "file", "files");
}

FindWindowView::Row RowOf(const CatalogueHit& found) {
    FindWindowView::Row row;
    row.name = found.name;
    // The table number 0 to 3 becomes its letter, so 2 gives "C".
    row.system = std::string(1, static_cast<char>('A' + found.system));
    row.slot = std::to_string(found.slot);
    // A member as the lister names it.
    row.path = found.member.empty() ? found.path : found.path + " :: " + found.member;
    // The row of a name on an unmounted volume says so and is greyed; Open refuses it.
    row.volume = found.mounted ? found.volume : "not mounted: " + found.volume;
    row.greyed = !found.mounted;
    return row;
}

}  // namespace

const char* const FindWindow::EmptyCatalogueText =
    "The catalogue is empty. Add a folder with \"Add Folder to Catalogue...\" (here, or in "
    "the directory list's menu), or run: nametables-catalogue add -r FOLDER";

FindWindow::FindWindow(TForm1& form, FindWindowOptions options)
    : form_(form), options_(std::move(options)) {
    // Every change of the text starts a new search, whose serial makes every earlier answer stale.
    view_.OnTextChanged = [this] { Search(); };
    view_.OnOpen = [this](int row) { Open(row); };
    view_.OnAddFolder = [this] { form_.AddFolderClick(); };
    view_.OnCancelAdd = [this] {
        if (!adding_) return;
        // The note stays over the status until the add ends or a key is pressed.
        adder_->Stop();
        note_ = "Stopping after the current file...";
        ShowStatus(status_);
    };
    view_.OnClose = [this] { KeepSize(); };
}

FindWindow::~FindWindow() = default;

void FindWindow::Show() {
    if (!catalogue_) {
        // Without a way to make a catalogue, no workers are made, so `search_` and `adder_` stay
        // null. Search and AddFolder then do nothing.
        if (!options_.openCatalogue) {
            view_.Show();
            ShowStatus("No catalogue to search: this program was built without one.");
            return;
        }
        // The saved size is applied before the catalogue is made, and only on this first opening.
        if (const std::optional<WindowSize> size = ReadWindowSize(options_.statePath)) {
            view_.Resize(size->width, size->height);
        }
        catalogue_ = options_.openCatalogue();
        search_ = std::make_unique<SearchWorker>(*catalogue_, [this](SearchWorker::Answer answer) {
            // The worker's callback only posts, so Answered never runs on the worker's thread.
            view_.Post(
                [this, answer = std::move(answer)]() mutable { Answered(std::move(answer)); });
        });
        AddWorker::Events events;
        events.progress = [this](const AddFolderProgress& progress) { AddProgressed(progress); };
        events.ended = [this](std::optional<AddFolderSummary> summary, std::string error) {
            view_.Post([this, summary = std::move(summary), error = std::move(error)] {
                AddEnded(summary, error);
            });
        };
        adder_ = std::make_unique<AddWorker>(*catalogue_, std::move(events));
    }
    view_.Show();
    // The catalogue may have changed since the window was last open (a command's add).
    latest_ = search_->Search(view_.Text());
}

void FindWindow::Search() {
    // Typing drops the note of an add or open, so the coming answer's status shows.
    note_.clear();
    if (!search_) return;
    const std::string text = view_.Text();
    latest_ = search_->Search(text);
    // An empty text empties the table at once; its answer only sets the status, because Answered
    // returns before touching the rows.
    if (text.empty()) {
        shown_.reset();
        view_.SetRows(0, nullptr);
    }
}

void FindWindow::Answered(SearchWorker::Answer answer) {
    // Comparing serials keeps a slow answer to old text from overwriting a newer one; Searching()
    // reads the same two serials.
    if (answer.serial != latest_) return;  // a newer search is on its way
    answered_ = answer.serial;
    // A failed search empties the table and shows the catalogue's message as the status.
    if (!answer.found) {
        shown_.reset();
        view_.SetRows(0, nullptr);
        ShowStatus(answer.error);
        return;
    }
    const bool searched = !view_.Text().empty();
    if (answer.found->catalogueEmpty) {
        ShowStatus(EmptyCatalogueText);
    } else if (!searched) {
        ShowStatus(
            "Type part of a name, or a pattern with * and ?, to find the files that hold it.");
    } else {
        ShowStatus(FoundText(*answer.found));
    }
    if (!searched) return;
    // The row callback holds its own reference, so the rows stay readable while `shown_` is later
    // replaced or reset.
    auto shown = std::make_shared<const FindAnswer>(std::move(*answer.found));
    shown_ = shown;
    view_.SetRows(static_cast<int>(shown->names.size()),
                  [shown](int row) { return RowOf(shown->names[static_cast<std::size_t>(row)]); });
}

void FindWindow::ShowStatus(const std::string& status) {
    status_ = status;
    // A note, when there is one, takes the status line's place, while `status_` keeps the search's
    // text for when the note is cleared.
    view_.SetStatus(note_.empty() ? status_ : note_);
}

void FindWindow::Open(int row) {
    // A row outside the shown results, or any row when nothing is shown, is ignored.
    if (!shown_ || row < 0 || static_cast<std::size_t>(row) >= shown_->names.size()) return;
    const CatalogueHit& found = shown_->names[static_cast<std::size_t>(row)];
    if (!found.mounted) {
        note_ = "Mount the volume " + found.volume + " to open " + found.path + ".";
        ShowStatus(status_);
        return;
    }
    waitingOpen_ = found;
    OpenWaiting();
}

void FindWindow::OpenWaiting() {
    if (!waitingOpen_) return;
    // The main window is in the middle of something (an export): it opens the file once
    // that has ended, as if the user had waited.
    if (Application().InHandler()) {
        if (form_.Exporting()) {
            note_ = "Opens " + waitingOpen_->path + " when the export ends.";
            ShowStatus(status_);
        }
        view_.AfterHandlers([this] { OpenWaiting(); });
        return;
    }
    // The hit is moved out before the reset, which would otherwise destroy it.
    const CatalogueHit found = std::move(*waitingOpen_);
    waitingOpen_.reset();
    note_.clear();
    OpenNow(found);
}

// A member of an archive: the window's file list shows the archive, not what is inside
// it, so the archive is selected (its columns as the window scans it) and the status line
// says which member holds the name.
void FindWindow::OpenNow(const CatalogueHit& found) {
    std::string problem;
    // Errors are caught inside the dispatched step so they reach the status line as a note rather
    // than leaving it.
    Application().Dispatch([&] {
        try {
            if (found.member.empty()) {
                form_.ShowFoundName(found.path, found.system, found.slot);
            } else {
                form_.ShowFoundFile(found.path);
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    });
    if (problem.empty() && !found.member.empty()) {
        std::string name = found.name;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        note_ = name + " is in " + found.member + " inside " + FileNamePart(found.path);
    } else {
        // A plain file opened without a problem leaves an empty note, so the search's status shows
        // again.
        note_ = problem;
    }
    ShowStatus(status_);
}

void FindWindow::AddFolder(const std::string& directory, const std::string& mask) {
    // Show makes the catalogue and the adder the first time; `adder_` is still null only when no
    // catalogue can be made.
    Show();
    if (!adder_) return;
    if (adding_) {
        note_ = "Adding " + addedFolder_ + " already: wait for it or cancel it first.";
        ShowStatus(status_);
        return;
    }
    adding_ = true;
    addedFolder_ = directory;
    note_.clear();
    ShowStatus(status_);
    // A total of 0 means the files have not been counted yet.
    view_.ShowProgress(0, 0, directory);
    adder_->Start(directory, mask);
}

void FindWindow::AddProgressed(const AddFolderProgress& progress) {
    // Runs on the add's thread. Each report overwrites `progress_`, and only the first one since
    // the last shown update posts, so a fast add does not flood the GUI queue.
    const std::lock_guard lock(progressMutex_);
    progress_ = progress;
    if (progressPosted_) return;  // the update on its way shows this one
    progressPosted_ = true;
    view_.Post([this] { ShowAddProgress(); });
}

void FindWindow::ShowAddProgress() {
    AddFolderProgress progress;
    {
        const std::lock_guard lock(progressMutex_);
        progress = progress_;
        // Clearing the flag under the lock lets the next report post again, and no report is lost
        // between the copy and the clear.
        progressPosted_ = false;
    }
    // An update that arrives after the add has ended does not bring the progress bar back.
    if (adding_) view_.ShowProgress(progress.filesDone, progress.filesTotal, progress.directory);
}

void FindWindow::AddEnded(const std::optional<AddFolderSummary>& summary,
                          const std::string& error) {
    adding_ = false;
    view_.HideProgress();
    if (!summary) {
        note_ = error;
    } else {
        // For example: "Added /data: 3 files read, 2 unchanged, 1 file could not be read (first
        // message)." A stopped add starts with "Stopped adding".
        note_ = (summary->stopped ? "Stopped adding " : "Added ") + addedFolder_ + ": " +
                Counted(summary->filesRead, "file read", "files read") + ", " +
                std::to_string(summary->filesUnchanged) + " unchanged";
        if (!summary->problems.empty()) {
            note_ += ", " + Counted(summary->problems.size(), "file", "files") +
                     " could not be read (" + summary->problems.front() + ")";
        }
        note_ += ".";
    }
    ShowStatus(status_);
    // The results follow what the catalogue now holds.
    latest_ = search_->Search(view_.Text());
}

void FindWindow::MainWindowClosed() {
    // The add stops after its current file, and the window closes with the main window.
    if (adder_) adder_->Stop();
    view_.Close();
}

void FindWindow::KeepSize() {
    // The size is kept only once a catalogue was made, which is the same case in which Show
    // restores it.
    if (options_.statePath.empty() || !catalogue_) return;
    WriteWindowSize(options_.statePath, WindowSize{view_.Width(), view_.Height()});
}

}  // namespace nametables
