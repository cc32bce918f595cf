#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Volumes.h"

class QApplication;
class QObject;

namespace nametables {

class InputHold;
class PendingShow;
class TForm;

// The application object: the event loop, the one place where handlers run, and the
// default error report.
//
// Every handler the controls call goes through Dispatch. The outermost handler runs inside
// one catch: an exception's message goes to the error report and the event loop goes on.
// While a handler runs, ProcessMessages lets paint and window-system events through but
// holds user input (keys, mouse, wheel) back; when the outermost handler returns, the held
// input is delivered, so a second selection never runs inside the first. It is dropped
// instead when the handler ended with an error (before the report shows) or asked for it
// (an export: clicks made during the walk have no effect after it).
//
// What the controls changed while a handler runs reaches their widgets when the handler
// lets events through and when the outermost handler returns, before held input is
// delivered and before an error is reported (see PendingShow).
class TApplication {
public:
    using ErrorReport = std::function<void(const std::string& message)>;
    using VolumeFactory = std::function<std::unique_ptr<VolumeSource>()>;

    // Uses the QApplication that exists, or creates one from the arguments (the command
    // line goes to Qt, which takes out its own options; the program reads what is left, see
    // window/CommandLine.h).
    TApplication(int& argc, char** argv);
    ~TApplication();

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The application's names and icon, as the desktop knows them.
    void Initialize();

    // Creates the main form, runs its creation handler and shows it. The form lives until
    // the application object goes or another main form is created.
    template <class Form, class... Args>
    Form* CreateForm(Args&&... args) {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        Form* raw = form.get();
        AdoptMainForm(std::move(form));
        return raw;
    }

    // Runs the event loop until the main form has closed; returns the exit status.
    int Run();

    // Shows what the controls changed, then handles every pending event once and returns
    // (user input is held; see above).
    void ProcessMessages();

    // What waits to be shown (PendingShow queues and forgets itself).
    void Queue(PendingShow& change) { pending_.push_back(&change); }
    void Forget(PendingShow& change);

    // How often ProcessMessages ran and the time spent inside it, so that a measurement of a
    // handler can leave out the events it let through.
    struct YieldStatistics {
        long calls = 0;
        std::chrono::steady_clock::duration time{};
    };
    const YieldStatistics& Yields() const noexcept { return yields_; }

    // Runs a handler. Outermost: inside the catch, with input held; nested: directly, so an
    // error goes on to the handler that caused it.
    void Dispatch(const std::function<void()>& handler);

    // True while a handler runs.
    bool InHandler() const noexcept { return depth_ > 0; }

    // Runs `action` once the outermost handler has returned, after the input held during
    // it (so a held click acts on what the user saw). Dropped when `context` goes first.
    void AfterHandlers(QObject* context, std::function<void()> action);

    // Asks that the input held during the current handler be dropped when it returns.
    void DropHeldInputAtEnd() noexcept { dropAtEnd_ = true; }

    // Shows an error's message: a message box, unless replaced (tests record instead).
    void ShowError(const std::string& message);
    void SetErrorReport(ErrorReport report) { errorReport_ = std::move(report); }

    // Shows an error's message with a question about what to do instead: true for yes. A
    // message box, unless replaced (tests answer instead).
    using ErrorQuestion =
        std::function<bool(const std::string& message, const std::string& question)>;
    bool AskAfterError(const std::string& message, const std::string& question);
    void SetErrorQuestion(ErrorQuestion question) { errorQuestion_ = std::move(question); }

    // Asks where to save a file, proposing a path; "" when cancelled. A file dialog, unless
    // replaced (tests choose instead).
    using SaveFileDialog = std::function<std::string(const std::string& proposed)>;
    std::string ChooseSaveFile(const std::string& proposed);
    void SetSaveFileDialog(SaveFileDialog dialog) { saveFileDialog_ = std::move(dialog); }

    // Where the drive selector finds drives: the mount table, unless replaced.
    void SetVolumeFactory(VolumeFactory factory) { volumeFactory_ = std::move(factory); }
    std::unique_ptr<VolumeSource> MakeVolumeSource() const { return volumeFactory_(); }

    TForm* MainForm() const noexcept { return mainForm_.get(); }

    // Destroys the main form (tests end each window this way).
    void ReleaseMainForm();

private:
    // Shows every queued change.
    void ShowPending();
    void AdoptMainForm(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> ownQApplication_;  // null when the QApplication came first
    std::unique_ptr<InputHold> inputHold_;
    std::unique_ptr<TForm> mainForm_;
    ErrorReport errorReport_;
    ErrorQuestion errorQuestion_;
    SaveFileDialog saveFileDialog_;
    VolumeFactory volumeFactory_;
    YieldStatistics yields_;
    std::vector<PendingShow*> pending_;  // in the order they first changed
    struct AfterHandlerQueue;
    std::unique_ptr<AfterHandlerQueue> afterHandlers_;
    int depth_ = 0;           // handlers running, the outermost counting 1
    bool dropAtEnd_ = false;  // drop held input when the outermost handler returns
};

// The one application object, once constructed.
TApplication& Application();

}  // namespace nametables
