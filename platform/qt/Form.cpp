#include "platform/qt/Form.h"

#include <QCloseEvent>
#include <QWidget>
#include <algorithm>

#include "platform/core/DriveState.h"
#include "platform/core/StartDirectory.h"
#include "platform/qt/Application.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/Fonts.h"

namespace nametables {

// The form's window: hands its close requests to the form.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (form_.CloseEventAllowed()) {
            event->accept();
        } else {
            event->ignore();
        }
    }

private:
    TForm& form_;
};

TForm::TForm() : widget_(std::make_unique<FormWidget>(*this)) {
    StartDirectory start = ChooseStartDirectory();
    startError_ = std::move(start.error);
    drives_ =
        std::make_unique<DriveState>(Application().MakeVolumeSource(), std::move(start.directory));
    widget_->setBackgroundRole(QPalette::Window);
    widget_->setAutoFillBackground(true);
}

TForm::~TForm() = default;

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

void TForm::Unregister(TControl& control) {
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
    return true;
}

}  // namespace nametables
