#pragma once

#include <functional>
#include <string>
#include <vector>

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

// A child control of a form. The control owns its widget.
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

    // The Qt widget, for tests and screenshots.
    QWidget* Widget() const noexcept { return widget_; }

protected:
    TControl(TForm& owner, QWidget* widget, const std::string& name, const TBounds& bounds);

    // Runs an event handler through the application (see TApplication::Dispatch).
    static void Fire(const std::function<void()>& handler);

private:
    TForm& owner_;
    QWidget* widget_;
    int tabOrder_ = -1;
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

// The entries of a list, as bytes that read back exactly as they were set.
class TStrings {
public:
    explicit TStrings(ByteListModel& model) : model_(model) {}

    void Clear();
    // Replaces all entries in one go.
    void Assign(std::vector<std::string> entries);
    int Count() const;
    const std::string& operator[](int index) const;
    const std::vector<std::string>& Entries() const;

private:
    ByteListModel& model_;
};

// A list of names, one selection, drawn one byte a character (table names).
class TListBox : public TControl {
public:
    TListBox(TForm& owner, const std::string& name, const TBounds& bounds);
    ~TListBox() override;

    TStrings& Items() noexcept { return items_; }
    const TStrings& Items() const noexcept { return items_; }
    void SetItemHeight(int height);

private:
    ByteListModel* model_;  // owned by the widget
    TStrings items_;
};

}  // namespace nametables
