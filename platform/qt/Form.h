#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/Controls.h"
#include "platform/qt/PendingShow.h"

class QWidget;

namespace nametables {

class FormWidget;
class DriveState;
class DirectoryWatches;
class MountWatch;
class RereadPacer;

// A top-level window. Controls are created with the form as their parent and live as long
// as it does.
//
// OnCreate runs once, when the application creates the form (before it is shown); OnClose
// runs when the window is asked to close. An error in OnCreate is reported and the window
// opens all the same; an error in OnClose is reported and the window closes all the same.
// A close request that comes while a handler runs is remembered (CloseRequested) and
// acted on when the outermost handler returns.
//
// The browse controls start in the process's current directory; when it cannot be listed
// (deleted, or not readable), in the user's home directory, else in "/", and the reason is
// reported once when the form is created.
//
// The title bar shows the Caption. Set outside any handler, it shows at once; set while a
// handler runs, it shows when the handler lets events through and when it returns, so a
// walk that sets it for every file does not send each one to the window system (see
// PendingShow; the controls work the same way).
class TForm {
public:
    TForm();
    virtual ~TForm();

    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::string Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // The size of the client area, and the font of the form and its controls.
    void SetClientSize(int width, int height);
    void SetFont(const TFont& font);

    bool Visible() const;
    void Close();
    // Shows the window above the others and gives it the focus (the desktop may only mark
    // it as wanting attention).
    void BringToFront();

    // Runs `handler` as a handler when the keys (as "Ctrl+F") are pressed in the window,
    // wherever its focus is.
    void AddShortcut(const std::string& keys, std::function<void()> handler);
    bool CloseRequested() const noexcept { return closeRequested_; }
    // Escape was pressed while the running handler worked (an export stops after the
    // current file). Cleared when the next outermost handler starts.
    bool StopRequested() const noexcept { return stopRequested_; }

    std::function<void()> OnCreate;
    std::function<void()> OnClose;
    // Runs once the window has closed (after OnClose), not as a handler: what belongs to
    // the window, such as another window it opened, goes with it.
    std::function<void()> OnClosed;
    // A file or folder dropped on the window (its path as bytes); runs as a handler.
    std::function<void(const std::string& path)> OnDropPath;

    // The Qt window, for tests and screenshots.
    QWidget* Widget() const;

    // The drives and their current directories, shared by the form's browse controls.
    DriveState& Drives() const { return *drives_; }

    // The watches on the directories the form's lists show, shared by them.
    DirectoryWatches& Watches() const { return *watches_; }

    // Reads again what every control shows (F5 does this, reporting errors; a mount or an
    // unmount does it silently). Runs no handler; the first error is raised after every
    // control has been read.
    void RereadControls(bool reportErrors);

private:
    friend class TApplication;
    friend class FormWidget;
    friend class TControl;

    void Register(TControl& control) { controls_.push_back(&control); }
    void Unregister(TControl& control);
    void ApplyTabOrder();

    void Create();             // runs OnCreate and shows the window
    bool CloseEventAllowed();  // from the window's close event
    void ShowCaption();        // the title bar shows the Caption

    std::unique_ptr<FormWidget> widget_;
    std::unique_ptr<DriveState> drives_;
    std::unique_ptr<DirectoryWatches> watches_;
    std::unique_ptr<RereadPacer> mountPacer_;
    std::unique_ptr<MountWatch> mountWatch_;
    std::vector<TControl*> controls_;  // in creation order; owned by the derived form
    std::string caption_;
    std::string startError_;  // why the browse controls did not start where the process is
    PendingShow captionShow_{[this] { ShowCaption(); }};
    bool closeRequested_ = false;
    bool stopRequested_ = false;
    TControl* focusBeforeDisable_ = nullptr;  // gets the focus back when enabled again
};

}  // namespace nametables
