#include "platform/qt/DriveCombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace nametables {

namespace {

class DriveComboAccessible : public QAccessibleWidget {
public:
    explicit DriveComboAccessible(DriveCombo* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    // Name: the accessible name ("Drive"); Value: the drive shown.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The drop-down list is the one child, as in Qt's own combo box.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) return;
        if (Combo()->view()->isVisible()) {
            Combo()->hidePopup();
        } else {
            Combo()->showPopup();
        }
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* DriveComboFactory(const QString&, QObject* object) {
    if (auto* combo = dynamic_cast<DriveCombo*>(object)) return new DriveComboAccessible(combo);
    return nullptr;
}

}  // namespace

DriveCombo::DriveCombo(QWidget* parent, std::function<void()> beforeOpen)
    : QComboBox(parent), beforeOpen_(std::move(beforeOpen)) {
    // Asked before Qt's own factories, which were installed with the application.
    static const bool installed = (QAccessible::installFactory(DriveComboFactory), true);
    (void)installed;
}

void DriveCombo::showPopup() {
    beforeOpen_();
    QComboBox::showPopup();
}

}  // namespace nametables
