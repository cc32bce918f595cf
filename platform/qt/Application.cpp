#include "platform/qt/Application.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/StandardError.h"
#include "platform/core/Version.h"
#include "platform/qt/CloseSignals.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/Form.h"
#include "platform/qt/InputHold.h"
#include "platform/qt/PendingShow.h"
#include "platform/qt/PngResource.h"

namespace nametables {

namespace {

TApplication* theApplication = nullptr;

// While Qt opens its platform: the first complaint of the platform layer, kept so that a
// failure (no display, a display that does not answer) is told in one line.
QtMessageHandler previousMessageHandler = nullptr;
std::string firstPlatformComplaint;

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::string text = message.toStdString();
    if (type == QtFatalMsg) {
        // Qt would abort here; the program ends as one that cannot start.
        const std::string reason = firstPlatformComplaint.empty() ? text.substr(0, text.find('\n'))
                                                                  : firstPlatformComplaint;
        ReportToStandardError("nametables", "cannot show the window: " + reason);
        std::_Exit(1);
    }
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        if (firstPlatformComplaint.empty())
            firstPlatformComplaint = text.substr(0, text.find('\n'));
        return;
    }
    if (previousMessageHandler != nullptr) previousMessageHandler(type, context, message);
}

void ShowErrorBox(const std::string& message) {
    MakeErrorBox(message, QApplication::activeWindow())->exec();
}

void ShowMessageBox(const std::string& message, const std::string& detail) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(message, QApplication::activeWindow());
    box->setInformativeText(DrawnText(detail));
    box->exec();
}

std::string ShowSaveFileDialog(const std::string& proposed) {
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                        QFile::decodeName(proposed.c_str()));
    return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString();
}

// The program's icon, rendered from packaging/nametables.svg at the sizes the window
// system is given (16, 32, 64 and 128 pixels, those Qt renders a scalable icon at for X):
// as PNG images the window starts without the SVG icon engine and without rendering SVG.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64, 128}) {
        const QPixmap pixmap =
            PngResource(QStringLiteral(":/nametables/nametables-%1.png").arg(size));
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

TApplication& Application() { return *theApplication; }

struct TApplication::AfterHandlerQueue {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> actions;
};

TApplication::TApplication(int& argc, char** argv)
    : errorReport_(ShowErrorBox),
      errorQuestion_(AskInErrorBox),
      messageReport_(ShowMessageBox),
      saveFileDialog_(ShowSaveFileDialog),
      volumeFactory_(MakeMountInfoVolumes),
      afterHandlers_(std::make_unique<AfterHandlerQueue>()) {
    if (QApplication::instance() == nullptr) {
        previousMessageHandler = qInstallMessageHandler(StartupMessage);
        ownQApplication_ = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previousMessageHandler);
    }
    inputHold_ = std::make_unique<InputHold>();
    inputHold_->SetImmediateKeys(
        [this] {
            if (mainForm_) mainForm_->stopRequested_ = true;
        },
        [this](QObject* receiver) {
            // Typed in the window, not in a message box standing over it.
            if (mainForm_ && static_cast<QWidget*>(receiver)->window() == mainForm_->Widget()) {
                mainForm_->Close();
            }
        });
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
    QApplication::setWindowIcon(ProgramIcon());
}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
    // A new main form replaces the one before (tests create one window after another).
    mainForm_ = std::move(form);
    closingOnSignal_ = false;
    mainForm_->Create();
}

void TApplication::ReleaseMainForm() { mainForm_.reset(); }

int TApplication::Run() {
    if (!mainForm_ || !mainForm_->Visible()) return 0;
    const CloseSignals closeSignals([this](int) { CloseOnSignal(); });
    const int status = QApplication::exec();
    return failedWhileClosingOnSignal_ ? 1 : status;
}

void TApplication::CloseOnSignal() {
    closingOnSignal_ = true;
    // A box or a dialog would hold the close until the user answers it; nobody will.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }
    if (mainForm_) mainForm_->Close();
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
    if (mainForm_) mainForm_->stopRequested_ = false;
    inputHold_->Start();
    std::string error;
    bool failed = false;
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // Its what() is a type name; the user is told what happened, as for any error.
        failed = true;
        error = MemoryExhausted;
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
    auto after = std::move(afterHandlers_->actions);
    afterHandlers_->actions.clear();
    for (auto& [context, action] : after) {
        if (context) QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
    }
    if (failed) ShowError(error);

    // A close request that came while the handler ran is acted on now; what the handler had
    // to tell is not worth a box then.
    const auto messages = std::exchange(messagesAfterHandler_, {});
    if (mainForm_ && mainForm_->CloseRequested()) {
        mainForm_->Close();
        return;
    }
    for (const auto& [message, detail] : messages) ShowMessage(message, detail);
}

bool TApplication::AskAfterError(const std::string& message, const std::string& question) {
    return errorQuestion_ && errorQuestion_(message, question);
}

std::string TApplication::ChooseSaveFile(const std::string& proposed) {
    return saveFileDialog_ ? saveFileDialog_(proposed) : std::string();
}

void TApplication::AfterHandlers(QObject* context, std::function<void()> action) {
    afterHandlers_->actions.emplace_back(context, std::move(action));
}

void TApplication::ShowError(const std::string& message) {
    if (closingOnSignal_) {
        // No one is there to answer a box: the session is ending.
        failedWhileClosingOnSignal_ = true;
        ReportToStandardError("nametables", message);
        return;
    }
    if (errorReport_) errorReport_(message);
}

void TApplication::ShowMessage(const std::string& message, const std::string& detail) {
    if (closingOnSignal_) return;
    if (depth_ > 0) {
        messagesAfterHandler_.emplace_back(message, detail);
        return;
    }
    if (messageReport_) messageReport_(message, detail);
}

}  // namespace nametables
