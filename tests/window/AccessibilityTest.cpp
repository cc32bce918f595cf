// What a screen reader learns of the window: every control's name and role.
#include <QAccessible>

#include "WindowFixture.h"

namespace nametables::testing {
namespace {

using Accessibility = WindowTest;

TEST_F(Accessibility, EveryControlHasANameAndARole) {
    TForm1& form = Open(data);
    struct Case {
        const TControl* control;
        std::string name;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {&form.lb1, "System A", QAccessible::List},
        {&form.lb2, "System B", QAccessible::List},
        {&form.lb3, "System C", QAccessible::List},
        {&form.lb4, "System D", QAccessible::List},
        {&form.flb, "Files", QAccessible::List},
        {&form.dlb, "Directories", QAccessible::List},
        {&form.lbl, "Status", QAccessible::StaticText},
        {&form.Label1, "System A", QAccessible::StaticText},
        {&form.Label4, "System D", QAccessible::StaticText},
        {&form.Button2, "Export Contents To ASCII", QAccessible::Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(c.control->Widget());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(accessible->role(), c.role);
    }

    // A combo box's name on Linux is its text; the label that names it says what it is.
    QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(form.dcb.Widget());
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->role(), QAccessible::ComboBox);
    const auto labels = drive->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name).toStdString(), "Drive");
    EXPECT_EQ(form.dcb.Widget()->accessibleName().toStdString(), "Drive");

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.Widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), form.Caption());
}

}  // namespace
}  // namespace nametables::testing
