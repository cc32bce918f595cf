#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/PendingShow.h"

class QWidget;

namespace nametables {

class TForm;
class ByteListModel;

// A control's place in its form's client area, in pixels.
struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class TColor { WindowText, Red };

// The desktop's sans-serif font at a size in points, in a colour.
struct TFont {
    int pointSize = 8;
    TColor color = TColor::WindowText;
};

// Something a list's context menu does besides copying ("Find Name...").
struct MenuCommand {
    std::string label;
    std::function<void()> onClick;  // runs as a handler
};

// A child control of a form. The control owns its widget.
//
// What a control shows (a caption, entries, a selection) is its own state, current as soon
// as it is set; its widget follows outside handlers at once and inside them when events are
// let through (see PendingShow).
class TControl {
public:
    virtual ~TControl();

    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    void SetBounds(const TBounds& bounds);
    void SetTabOrder(int order);
    int TabOrder() const noexcept { return tabOrder_; }
    void SetFont(const TFont& font);

    bool Enabled() const;
    void SetEnabled(bool enabled);

    // The name a screen reader gives the control (a list's title, the status label's role).
    void SetAccessibleName(const std::string& name);

    // Reads again from the file system what the control shows (its directory, the drives),
    // keeping its selection where it is still shown and running no handler. A place that
    // cannot be read shows empty; with `reportErrors` (F5) its error is raised too.
    virtual void Reread(bool reportErrors);

    // The Qt widget, for tests and screenshots.
    QWidget* Widget() const noexcept { return widget_; }

protected:
    TControl(TForm& owner, QWidget* widget, const std::string& name, const TBounds& bounds);

    // Runs an event handler through the application (see TApplication::Dispatch).
    static void Fire(const std::function<void()>& handler);

    // The state changed; Show brings the widget up to date with it.
    void Changed() { show_.Changed(); }
    PendingShow& ShowWhenDue() noexcept { return show_; }
    virtual void Show() {}

private:
    TForm& owner_;
    QWidget* widget_;
    int tabOrder_ = -1;
    PendingShow show_{[this] { Show(); }};
};

// A line of text. By default it takes the width of its text; with a fixed size it keeps
// the size it was given.
class TLabel : public TControl {
public:
    TLabel(TForm& owner, const std::string& name, const TBounds& bounds);

    std::string Caption() const { return caption_; }
    void SetCaption(std::string caption);
    void SetAutoSize(bool autoSize);

private:
    void Show() override;

    std::string caption_;
    bool autoSize_ = true;
};

class TButton : public TControl {
public:
    TButton(TForm& owner, const std::string& name, const TBounds& bounds);

    std::string Caption() const { return caption_; }
    void SetCaption(std::string caption);

    std::function<void()> OnClick;

private:
    std::string caption_;
};

// The entries of a list, as bytes that read back exactly as they were set. A change tells
// the list, which shows it when due.
class TStrings {
public:
    // Entries are never changed in place: a change is a new snapshot, which the list's
    // model then shares.
    using Snapshot = std::shared_ptr<const std::vector<std::string>>;

    explicit TStrings(PendingShow& changed);

    void Clear();
    // Replaces all entries in one go.
    void Assign(std::vector<std::string> entries);
    // Replaces all entries with `entries`, which `owner` keeps alive and unchanged. They are
    // copied into a snapshot only when the snapshot or an entry is asked for: a walk that
    // shows thousands of files between two frames copies only the names it paints.
    void Assign(std::shared_ptr<const void> owner, std::span<const std::string_view> entries);
    int Count() const noexcept;
    const std::string& operator[](int index) const;
    const std::vector<std::string>& Entries() const { return *Shared(); }
    const Snapshot& Shared() const;

private:
    PendingShow& changed_;
    mutable Snapshot entries_;
    // Entries assigned by reference and not yet copied into `entries_`.
    mutable std::shared_ptr<const void> owner_;
    mutable std::span<const std::string_view> referenced_;
};

// A list of names, one selection, drawn one byte a character (table names). Ctrl+C copies
// the selected name as drawn, without its padding blanks; its context menu copies the name
// under the pointer, the whole list (a name a line) and, when ShownRecord is set, the
// record it gives (its lines, without their line ends), each line ended by LF.
class TListBox : public TControl {
public:
    TListBox(TForm& owner, const std::string& name, const TBounds& bounds);
    ~TListBox() override;

    TStrings& Items() noexcept { return items_; }
    const TStrings& Items() const noexcept { return items_; }
    void SetItemHeight(int height);

    // The selected entry, -1 for none. Selecting runs no handler; entries assigned anew
    // leave nothing selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

    std::function<std::vector<std::string>()> ShownRecord;

private:
    void Show() override;

    ByteListModel* model_;  // owned by the widget
    TStrings items_;
    int wantedIndex_ = -1;  // set by SetItemIndex, until shown
    bool selectionSet_ = false;
};

}  // namespace nametables
