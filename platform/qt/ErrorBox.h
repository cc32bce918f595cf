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

}  // namespace nametables
