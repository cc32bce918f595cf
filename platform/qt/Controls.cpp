#include "platform/qt/Controls.h"

#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/Application.h"
#include "platform/qt/ByteListModel.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Form.h"
#include "platform/qt/ListView.h"

namespace nametables {

// ---- TControl

TControl::TControl(TForm& owner, QWidget* widget, const std::string& name, const TBounds& bounds)
    : owner_(owner), widget_(widget) {
    widget_->setObjectName(QString::fromStdString(name));
    SetBounds(bounds);
    owner_.Register(*this);
}

TControl::~TControl() {
    owner_.Unregister(*this);
    delete widget_;
}

void TControl::SetBounds(const TBounds& bounds) {
    widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void TControl::SetTabOrder(int order) { tabOrder_ = order; }

void TControl::SetFont(const TFont& font) {
    widget_->setFont(FontOf(font));
    if (font.color == TColor::Red) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        widget_->setPalette(palette);
    }
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::Fire(const std::function<void()>& handler) {
    if (handler) Application().Dispatch(handler);
}

// ---- TLabel

TLabel::TLabel(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new QLabel(owner.Widget()), name, bounds) {
    static_cast<QLabel*>(Widget())->setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    auto* label = static_cast<QLabel*>(Widget());
    label->setText(DrawnText(caption_));
    if (autoSize_) label->adjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_) Widget()->adjustSize();
}

// ---- TButton

TButton::TButton(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new QPushButton(owner.Widget()), name, bounds) {
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, Widget(),
                     [this] { Fire(OnClick); });
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    static_cast<QPushButton*>(Widget())->setText(LiteralAmpersands(DrawnText(caption_)));
}

// ---- TStrings

void TStrings::Clear() {
    if (!model_.Entries().empty()) model_.Assign({});
}
void TStrings::Assign(std::vector<std::string> entries) { model_.Assign(std::move(entries)); }
int TStrings::Count() const { return static_cast<int>(model_.Entries().size()); }
const std::string& TStrings::operator[](int index) const {
    return model_.Entries().at(static_cast<std::size_t>(index));
}
const std::vector<std::string>& TStrings::Entries() const { return model_.Entries(); }

// ---- TListBox

TListBox::TListBox(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new ListView(owner.Widget()), name, bounds),
      model_(new ByteListModel(DrawnName, Widget())),
      items_(*model_) {
    static_cast<ListView*>(Widget())->setModel(model_);
}

TListBox::~TListBox() = default;

void TListBox::SetItemHeight(int height) { model_->SetItemHeight(height); }

}  // namespace nametables
