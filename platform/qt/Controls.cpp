/*
 * Implements a form's child controls over Qt widgets. Each TControl registers with its form when
 * built, and on destruction unregisters and deletes its widget. Setters store the state and call
 * Changed, so that PendingShow runs Show when due and Show copies that state into the widget.
 * TStrings holds the entries either as a shared snapshot or as borrowed views that owner_ keeps
 * alive, and turns the views into a snapshot only when asked. TListBox hands that snapshot to its
 * ByteListModel and applies a pending selection in Show.
 */
#include "platform/qt/Controls.h"

#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "platform/qt/Application.h"
#include "platform/qt/ByteListModel.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/CopyMenu.h"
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
    // The control leaves the form's registry first, then deletes the widget it owns.
    delete widget_;
}

void TControl::SetBounds(const TBounds& bounds) {
    widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void TControl::SetTabOrder(int order) { tabOrder_ = order; }

void TControl::SetFont(const TFont& font) {
    widget_->setFont(FontOf(font));
    // Only Red touches the palette; any other colour leaves the widget's palette as it was.
    if (font.color == TColor::Red) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        widget_->setPalette(palette);
    }
}

void TControl::SetAccessibleName(const std::string& name) {
    widget_->setAccessibleName(QString::fromStdString(name));
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) {
    // A control disabled while it has the focus (the export button during an export) gets
    // it back when it is enabled again.
    if (!enabled && widget_->window()->focusWidget() == widget_) {
        // The form remembers a single control, so only the latest one disabled while focused is
        // tracked.
        owner_.focusBeforeDisable_ = this;
    }
    widget_->setEnabled(enabled);
    // Focus returns only when the same control that lost it is enabled again; enabling any other
    // control leaves the remembered one in place.
    if (enabled && owner_.focusBeforeDisable_ == this) {
        owner_.focusBeforeDisable_ = nullptr;
        widget_->setFocus();
    }
}

// The base control shows nothing from the file system, so there is nothing to read again.
void TControl::Reread(bool) {}

void TControl::Fire(const std::function<void()>& handler) {
    // An empty handler is skipped rather than dispatched.
    if (handler) Application().Dispatch(handler);
}

// ---- TLabel

TLabel::TLabel(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new QLabel(owner.Widget()), name, bounds) {
    // Plain text keeps a caption from being read as rich text.
    static_cast<QLabel*>(Widget())->setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    // The caption is current at once; the widget catches up when Show runs.
    Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Changed();
}

void TLabel::Show() {
    auto* label = static_cast<QLabel*>(Widget());
    const QString text = DrawnText(caption_);
    // Setting the same text again is skipped, so repeated Show calls leave the label untouched.
    if (label->text() != text) label->setText(text);
    // The size is fitted after the text is set, so it matches the new caption.
    if (autoSize_) label->adjustSize();
}

// ---- TButton

TButton::TButton(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new QPushButton(owner.Widget()), name, bounds) {
    // Return and Enter press the button that has the focus.
    static_cast<QPushButton*>(Widget())->setAutoDefault(true);
    // OnClick is read when the click comes, so a handler assigned after construction still runs.
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, Widget(),
                     [this] { Fire(OnClick); });
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    // Unlike a label, the button's text is set at once rather than through Changed;
    // LiteralAmpersands keeps an & in the caption from marking a shortcut key.
    static_cast<QPushButton*>(Widget())->setText(LiteralAmpersands(DrawnText(caption_)));
}

// ---- TStrings

namespace {

const TStrings::Snapshot& NoEntries() {
    // Every empty list shares this one snapshot, so two clears give the same pointer and
    // TListBox::Show does not reset its model for them.
    static const TStrings::Snapshot none = std::make_shared<const std::vector<std::string>>();
    return none;
}

}  // namespace

TStrings::TStrings(PendingShow& changed) : changed_(changed), entries_(NoEntries()) {}

void TStrings::Clear() {
    // Clearing a list that is already empty and holds no borrowed entries sends no change.
    if (!owner_ && entries_->empty()) return;
    owner_.reset();
    referenced_ = {};
    entries_ = NoEntries();
    changed_.Changed();
}

void TStrings::Assign(std::vector<std::string> entries) {
    owner_.reset();
    referenced_ = {};
    entries_ = entries.empty()
                   ? NoEntries()
                   : std::make_shared<const std::vector<std::string>>(std::move(entries));
    changed_.Changed();
}

void TStrings::Assign(std::shared_ptr<const void> owner,
                      std::span<const std::string_view> entries) {
    // An empty span takes the vector path, which drops the owner and shares the empty snapshot.
    if (entries.empty()) return Assign(std::vector<std::string>());
    owner_ = std::move(owner);
    referenced_ = entries;
    changed_.Changed();
}

int TStrings::Count() const noexcept {
    // Counting borrowed entries copies nothing.
    return static_cast<int>(owner_ ? referenced_.size() : entries_->size());
}

const std::string& TStrings::operator[](int index) const {
    // at() throws std::out_of_range for a bad index; a negative index becomes a huge size_t and
    // throws too. The borrowed entries are copied first.
    return Shared()->at(static_cast<std::size_t>(index));
}

const TStrings::Snapshot& TStrings::Shared() const {
    if (owner_) {
        // The borrowed views are copied once into owned strings, for example three views into a
        // vector of three strings; then the owner is released, so later calls return this
        // snapshot.
        entries_ = std::make_shared<const std::vector<std::string>>(referenced_.begin(),
                                                                    referenced_.end());
        owner_.reset();
        referenced_ = {};
    }
    return entries_;
}

// ---- TListBox

TListBox::TListBox(TForm& owner, const std::string& name, const TBounds& bounds)
    : TControl(owner, new ListView(owner.Widget()), name, bounds),
      model_(new ByteListModel(DrawnName, Widget())),
      items_(ShowWhenDue()) {
    auto* view = static_cast<ListView*>(Widget());
    view->setModel(model_);
    // The CopyMenu takes the view as its QObject parent and goes when the view does; the choices
    // are built afresh each time they are asked for.
    new CopyMenu(*view, [this](int row) {
        std::optional<QString> selected;
        // Out of range, selected stays empty, so "Copy Name" shows disabled.
        if (row >= 0 && row < items_.Count()) selected = ClipboardName(items_[row]);
        QString column;
        for (const std::string& entry : items_.Entries()) column += ClipboardName(entry) + u'\n';
        std::vector<CopyChoice> choices{{"Copy Name", selected}, {"Copy Column", column}};
        if (ShownRecord) {
            QString record;
            for (const std::string& line : ShownRecord()) record += ClipboardText(line) + u'\n';
            choices.push_back({"Copy Record", record});
        }
        return choices;
    });
}

TListBox::~TListBox() = default;

void TListBox::Show() {
    // The pointers are compared, so only a new snapshot resets the model; Shared may copy borrowed
    // entries at this point. The reset drops the view's selection, which is why a wanted selection
    // is applied afterwards.
    if (model_->Shared() != items_.Shared()) model_->Assign(items_.Shared());
    if (!selectionSet_) return;
    selectionSet_ = false;
    auto* view = static_cast<ListView*>(Widget());
    // A wanted index outside the rows, such as -1 or 5 in a list of 3, leaves nothing selected.
    if (wantedIndex_ < 0 || wantedIndex_ >= model_->rowCount()) {
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model_->index(wantedIndex_);
    // The row becomes the current and only selected one and is scrolled into sight.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

int TListBox::ItemIndex() const {
    // Before Show has run, the wanted index answers, provided the entries still reach it: wanting
    // 5 with 3 entries gives -1.
    if (selectionSet_) return wantedIndex_ < items_.Count() ? wantedIndex_ : -1;
    const QModelIndexList rows = static_cast<ListView*>(Widget())->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void TListBox::SetItemIndex(int index) {
    wantedIndex_ = index;
    selectionSet_ = true;
    Changed();
}

void TListBox::SetItemHeight(int height) { model_->SetItemHeight(height); }

}  // namespace nametables
