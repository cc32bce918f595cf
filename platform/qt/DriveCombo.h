#pragma once

#include <QComboBox>
#include <functional>

namespace nametables {

// The drive selector's widget: a combo box that reads its entries again each time it opens.
// A screen reader reads its accessible name as its name and the drive it shows as its value
// (Qt on Linux would give it the drive as its name as well), and its drop-down list as
// Qt's own combo box gives it.
class DriveCombo : public QComboBox {
public:
    DriveCombo(QWidget* parent, std::function<void()> beforeOpen);

    void showPopup() override;

private:
    std::function<void()> beforeOpen_;
};

}  // namespace nametables
