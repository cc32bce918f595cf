/*
 * Builds the application's message boxes. One helper sets the icon, the application's display name
 * as title, the plain-text message and a single OK button. The error, question and information
 * variants build on that helper. Callers own and show the boxes, except the question, which runs
 * modally here.
 */
#include "platform/qt/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/DrawnText.h"

namespace nametables {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const std::string& message,
                                     QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(icon);
    box->setWindowTitle(QApplication::applicationDisplayName());
    // Plain text, so a file name that looks like markup is shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(DrawnText(message));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(const std::string& message, QWidget* parent) {
    return MakeBox(QMessageBox::Critical, message, parent);
}

bool AskInErrorBox(const std::string& message, const std::string& question) {
    const std::unique_ptr<QMessageBox> box = MakeErrorBox(message, QApplication::activeWindow());
    box->setInformativeText(DrawnText(question));
    // Replaces the single OK button. Yes is the default, so Return answers it; No is the escape
    // button, so Escape or closing the window answers No.
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    // exec blocks until answered; the box is destroyed when the unique_ptr leaves scope.
    return box->exec() == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& message, QWidget* parent) {
    return MakeBox(QMessageBox::Information, message, parent);
}

}  // namespace nametables
