#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace nametables {

class FindWidget;
class FoundModel;

// The Find window's controls, as a top-level window of its own beside the main window: a
// text field, a table of results (Name, System, Slot, File, Volume), a status line, the
// progress of an add with its Cancel button, and the button that starts an add.
//
// Its input is its own: the main window's handlers never hold it, and Escape closes it
// (never stopping an export). The callbacks run on the GUI thread, directly (not as
// handlers of the main window); an error one raises is shown in the status line.
class FindWindowView {
public:
    // A result as the table draws it. The name is drawn as the main window's columns draw
    // names (one byte, one character; control bytes as pictures), the path as a file name.
    struct Row {
        std::string name;
        std::string system;
        std::string slot;
        std::string path;
        std::string volume;
        bool greyed = false;
    };
    using Rows = std::function<Row(int row)>;

    FindWindowView();
    ~FindWindowView();

    FindWindowView(const FindWindowView&) = delete;
    FindWindowView& operator=(const FindWindowView&) = delete;

    // Shows the window, or brings it to the front with the focus in its text field.
    void Show();
    void Close();
    bool Visible() const;

    void Resize(int width, int height);
    int Width() const;
    int Height() const;

    std::string Text() const;
    void SetText(const std::string& text);

    // Shows `count` results, asking `rows` for those it draws; the selection goes.
    void SetRows(int count, Rows rows);
    int RowCount() const;
    int SelectedRow() const;  // -1: none

    void SetStatus(const std::string& status);
    std::string Status() const;

    // An add is running: the files done of the total (0: not known yet) and the folder
    // being read; the add button is disabled meanwhile.
    void ShowProgress(std::size_t done, std::size_t total, const std::string& folder);
    void HideProgress();

    // Runs `action` on the GUI thread, from any thread, while the window exists.
    void Post(std::function<void()> action);
    // Runs `action` once the main window's running handler has returned.
    void AfterHandlers(std::function<void()> action);

    std::function<void()> OnTextChanged;
    std::function<void(int row)> OnOpen;  // Return or a double click on a result
    std::function<void()> OnAddFolder;
    std::function<void()> OnCancelAdd;
    std::function<void()> OnClose;  // the window is closing: its size can be kept

    QWidget* Widget() const;

private:
    friend class FindWidget;
    // Runs a callback, showing its error in the status line.
    void Call(const std::function<void()>& callback);

    std::unique_ptr<FindWidget> widget_;
    FoundModel* model_;  // owned by the widget
};

}  // namespace nametables
