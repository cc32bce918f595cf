#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/qt/FindWindowView.h"
#include "window/CatalogueWorkers.h"
#include "window/NameCatalogue.h"

namespace nametables {

class TForm1;

struct FindWindowOptions {
    // Makes the catalogue, when the window first opens (not at the program's start).
    std::function<std::unique_ptr<NameCatalogue>()> openCatalogue;
    // Where the window's size is kept; empty: nowhere.
    std::string statePath;
};

// The Find window: searches the catalogue as the user types, opens a result in the main
// window, and adds the main window's folder to the catalogue. Searches and adds run on
// threads of their own; what they give is shown on the GUI thread.
class FindWindow {
public:
    FindWindow(TForm1& form, FindWindowOptions options);
    ~FindWindow();  // stops a running add after its current file and waits for it

    FindWindow(const FindWindow&) = delete;
    FindWindow& operator=(const FindWindow&) = delete;

    // Opens the window (the catalogue with it, the first time), or brings it to the front.
    void Show();

    // Adds `directory` and everything below it, the files `mask` selects, showing its
    // progress; refused while another add runs.
    void AddFolder(const std::string& directory, const std::string& mask);

    // The main window has closed: a running add stops after its current file, and this
    // window closes.
    void MainWindowClosed();

    FindWindowView& View() noexcept { return view_; }
    bool Adding() const noexcept { return adding_; }
    // The newest search has not been answered yet.
    bool Searching() const noexcept { return answered_ != latest_; }

    // The status line's text when the catalogue holds nothing.
    static const char* const EmptyCatalogueText;

private:
    void Search();
    void Answered(SearchWorker::Answer answer);
    void ShowStatus(const std::string& status);
    void Open(int row);
    void OpenWaiting();
    void OpenNow(const CatalogueHit& found);
    void AddProgressed(const AddFolderProgress& progress);  // on the add's thread
    void ShowAddProgress();
    void AddEnded(const std::optional<AddFolderSummary>& summary, const std::string& error);
    void KeepSize();

    TForm1& form_;
    FindWindowOptions options_;
    FindWindowView view_;
    std::unique_ptr<NameCatalogue> catalogue_;  // null until the window first opens
    std::string status_;                        // what the last search gave
    std::string note_;  // what an add or an open said, shown instead until the next key
    std::shared_ptr<const FindAnswer> shown_;  // the results the table shows
    std::uint64_t latest_ = 0;                 // the serial of the newest search
    std::uint64_t answered_ = 0;               // the serial of the answer shown
    std::optional<CatalogueHit> waitingOpen_;  // to open when the main window's handler ends
    std::string addedFolder_;
    bool adding_ = false;
    std::mutex progressMutex_;  // guards the two below, shared with the add's thread
    AddFolderProgress progress_;
    bool progressPosted_ = false;  // an update is on its way to the GUI thread
    // Last, so that they end first: their threads post to the view and use the catalogue.
    std::unique_ptr<SearchWorker> search_;
    std::unique_ptr<AddWorker> adder_;
};

}  // namespace nametables
