#include "platform/qt/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "platform/core/DriveState.h"
#include "platform/core/Error.h"
#include "platform/core/FileUrl.h"
#include "platform/core/StartDirectory.h"
#include "platform/qt/Application.h"
#include "platform/qt/DirectoryWatch.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/FirstPaintReport.h"
#include "platform/qt/Fonts.h"

namespace nametables {

namespace {

constexpr const char* FormProperty = "nametablesForm";

// The form's window is a frame to screen readers (a plain widget would be a "filler").
QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType() || !object->property(FormProperty).toBool()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

// The form's window: hands its close requests to the form.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form) : form_(form) {}

protected:
    // F5, wherever the focus is (no control takes it), reads the lists again.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
            Application().Dispatch([this] { form_.RereadControls(true); });
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // One local file or folder can be dropped, when no handler runs.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!Takes(DroppedUrl(*event)) || Application().InHandler()) return;
        event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override {
        const std::string url = DroppedUrl(*event);
        if (!Takes(url) || Application().InHandler() || !form_.OnDropPath) return;
        event->acceptProposedAction();
        // A URL that cannot be a path is refused there, by the report of the handler's error.
        Application().Dispatch([this, url] { form_.OnDropPath(*DecodeFileUrl(url)); });
    }

    void closeEvent(QCloseEvent* event) override {
        if (form_.CloseEventAllowed()) {
            event->accept();
        } else {
            event->ignore();
        }
    }

private:
    // The URL of the one thing a drop carries, escaped as a file manager writes it (a name
    // that is not UTF-8 comes percent-encoded); empty for nothing or several.
    static std::string DroppedUrl(const QDropEvent& event) {
        const QMimeData* data = event.mimeData();
        if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
        return data->urls().front().toEncoded().toStdString();
    }

    // A local file or folder is taken; so is a file URL that cannot be a path, to be refused
    // with a message naming it.
    static bool Takes(const std::string& url) {
        try {
            return DecodeFileUrl(url).has_value();
        } catch (const Error&) {
            return true;
        }
    }

    TForm& form_;
};

TForm::TForm()
    : widget_(std::make_unique<FormWidget>(*this)),
      watches_(std::make_unique<DirectoryWatches>()),
      mountPacer_(std::make_unique<RereadPacer>([this] { RereadControls(false); })),
      mountWatch_(std::make_unique<MountWatch>([this] { mountPacer_->Notice(); })) {
    StartDirectory start = ChooseStartDirectory();
    startError_ = std::move(start.error);
    drives_ =
        std::make_unique<DriveState>(Application().MakeVolumeSource(), std::move(start.directory));
    widget_->setBackgroundRole(QPalette::Window);
    widget_->setAutoFillBackground(true);
    widget_->setAcceptDrops(true);
    static const bool accessibleFormInstalled = [] {
        QAccessible::installFactory(FormAccessible);
        return true;
    }();
    (void)accessibleFormInstalled;
    widget_->setProperty(FormProperty, true);
}

TForm::~TForm() = default;

void TForm::RereadControls(bool reportErrors) {
    std::exception_ptr first;
    for (TControl* control : std::vector<TControl*>(controls_)) {
        try {
            control->Reread(reportErrors);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

QWidget* TForm::Widget() const { return widget_.get(); }

void TForm::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    captionShow_.Changed();
}

void TForm::ShowCaption() {
    widget_->setWindowTitle(DrawnTitle(caption_));  // no change, no message to the window system
}

void TForm::SetClientSize(int width, int height) { widget_->resize(width, height); }

void TForm::SetFont(const TFont& font) { widget_->setFont(FontOf(font)); }

bool TForm::Visible() const { return widget_->isVisible(); }

void TForm::Close() { widget_->close(); }

void TForm::BringToFront() {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void TForm::AddShortcut(const std::string& keys, std::function<void()> handler) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(keys)), widget_.get());
    QObject::connect(shortcut, &QShortcut::activated, widget_.get(),
                     [handler = std::move(handler)] { Application().Dispatch(handler); });
}

void TForm::Unregister(TControl& control) {
    if (focusBeforeDisable_ == &control) focusBeforeDisable_ = nullptr;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void TForm::ApplyTabOrder() {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_) {
        if (control->TabOrder() >= 0) ordered.push_back(control);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
    }
    if (!ordered.empty()) ordered.front()->Widget()->setFocus();
}

void TForm::Create() {
    ApplyTabOrder();
    if (!startError_.empty()) Application().ShowError(startError_);
    Application().Dispatch([this] {
        if (OnCreate) OnCreate();
    });
    ReportFirstPaint(*widget_);
    widget_->show();
}

bool TForm::CloseEventAllowed() {
    if (Application().InHandler()) {
        closeRequested_ = true;  // acted on when the running handler returns
        return false;
    }
    closeRequested_ = false;
    // The window closes even when the close handler fails: its error is reported first.
    Application().Dispatch([this] {
        if (OnClose) OnClose();
    });
    if (OnClosed) OnClosed();
    return true;
}

}  // namespace nametables
