#include "platform/qt/Application.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <algorithm>
#include <string>

#include "platform/core/Version.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/Form.h"
#include "platform/qt/InputHold.h"
#include "platform/qt/PendingShow.h"

namespace nametables {

namespace {

TApplication* theApplication = nullptr;

void ShowErrorBox(const std::string& message) {
    MakeErrorBox(message, QApplication::activeWindow())->exec();
}

}  // namespace

TApplication& Application() { return *theApplication; }

TApplication::TApplication(int& argc, char** argv)
    : errorReport_(ShowErrorBox), volumeFactory_(MakeMountInfoVolumes) {
    if (QApplication::instance() == nullptr) {
        ownQApplication_ = std::make_unique<QApplication>(argc, argv);
    }
    inputHold_ = std::make_unique<InputHold>();
    theApplication = this;
}

TApplication::~TApplication() {
    mainForm_.reset();
    inputHold_.reset();
    if (theApplication == this) theApplication = nullptr;
}

void TApplication::Initialize() {
    QApplication::setApplicationName(QStringLiteral("nametables"));
    QApplication::setApplicationDisplayName(QStringLiteral("nametables"));
    QApplication::setApplicationVersion(QStringLiteral(NAMETABLES_VERSION));
    // Docks match the window to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("nametables"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/nametables/nametables.svg")));
}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
    // A new main form replaces the one before (tests create one window after another).
    mainForm_ = std::move(form);
    mainForm_->Create();
}

void TApplication::ReleaseMainForm() { mainForm_.reset(); }

int TApplication::Run() {
    if (!mainForm_ || !mainForm_->Visible()) return 0;
    return QApplication::exec();
}

void TApplication::Forget(PendingShow& change) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), &change), pending_.end());
}

void TApplication::ShowPending() {
    // Showing never changes a control's state, so nothing is queued while this runs.
    std::vector<PendingShow*> pending;
    pending.swap(pending_);
    for (PendingShow* change : pending) {
        change->pending_ = false;
        change->show_();
    }
}

void TApplication::ProcessMessages() {
    ShowPending();
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ++yields_.calls;
    yields_.time += std::chrono::steady_clock::now() - start;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    if (depth_ > 0) {
        handler();  // an error goes on to the handler whose action fired this one
        return;
    }

    depth_ = 1;
    dropAtEnd_ = false;
    inputHold_->Start();
    std::string error;
    bool failed = false;
    try {
        handler();
    } catch (const std::exception& e) {
        failed = true;
        error = e.what();
    } catch (...) {
        failed = true;
        error = "unexpected error";
    }
    depth_ = 0;

    ShowPending();
    if (failed || dropAtEnd_) {
        inputHold_->Drop();
    } else {
        inputHold_->Deliver();
    }
    dropAtEnd_ = false;
    if (failed) ShowError(error);

    // A close request that came while the handler ran is acted on now.
    if (mainForm_ && mainForm_->CloseRequested()) mainForm_->Close();
}

void TApplication::ShowError(const std::string& message) {
    if (errorReport_) errorReport_(message);
}

}  // namespace nametables
