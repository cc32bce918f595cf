#include "platform/qt/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/DrawnText.h"

namespace nametables {

std::unique_ptr<QMessageBox> MakeErrorBox(const std::string& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(DrawnText(message));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

}  // namespace nametables
