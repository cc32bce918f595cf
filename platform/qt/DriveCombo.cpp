#include "platform/qt/DriveCombo.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScreen>
#include <QScrollBar>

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
    // The list opens as wide as the selector, and the style shortens a longer entry in the
    // middle, a long mount point or a label: widen it to the longest entry.
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    // Each entry's text with its icon, the check column the style draws a menu item with,
    // and the margins on either side.
    const QFontMetrics metrics = list->fontMetrics();
    const int margins = 2 * iconSize().width() + 4 * metrics.averageCharWidth() +
                        style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) +
                        4 * style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, list);
    int longest = 0;
    for (int row = 0; row < count(); ++row) {
        longest = std::max(longest, metrics.horizontalAdvance(itemText(row)) + margins);
    }
    const QScrollBar* scrollBar = list->verticalScrollBar();
    const int wanted = longest + 2 * list->frameWidth() +
                       (scrollBar->isVisible() ? scrollBar->width() : 0) +
                       (popup->width() - list->width());
    if (popup == window() || popup->width() >= wanted) return;
    // Never past the screen's edge: a list that would not fit is shortened as before.
    const QRect screen = popup->screen()->availableGeometry();
    popup->resize(std::max(popup->width(), std::min(wanted, screen.right() + 1 - popup->x())),
                  popup->height());
}

}  // namespace nametables
