#pragma once

#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace nametables {

// The message box that reports an error: the message as plain text (it names files, and a
// file's name may look like markup), a critical icon, one OK button. Made here and shown
// by the caller, so that what it shows can be checked without a modal box.
std::unique_ptr<QMessageBox> MakeErrorBox(const std::string& message, QWidget* parent);

// The error box with a question below the message and the buttons Yes (the default: Return)
// and No (Escape, or the window's close button), over the active window; true for Yes. How
// the application asks after an error unless a test answers instead.
bool AskInErrorBox(const std::string& message, const std::string& question);

// The message box that tells how something the user asked for ended: the message as plain
// text, an information icon, one OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& message, QWidget* parent);

}  // namespace nametables
