// What a screen reader learns of the window: every control's name and role.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>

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

    // The drive selector: "Drive" as its name, the drive as its value (tested below).
    QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(form.dcb.Widget());
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->role(), QAccessible::ComboBox);
    EXPECT_EQ(drive->text(QAccessible::Name).toStdString(), "Drive");

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.Widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), form.Caption());
}

// A screen reader reads "Drive" as the selector's name and the drive it shows as its value,
// whichever drive that is, with no label added to the window; its list of drives is its
// child, as in Qt's own combo box.
TEST_F(Accessibility, DriveSelectorReadsDriveAsNameAndTheDriveAsValue) {
    drives = {"/", root.Path()};
    TForm1& form = Open(data);
    ASSERT_EQ(form.dcb.Drive(), root.Path());
    auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());
    QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(&combo);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->role(), QAccessible::ComboBox);
    for (const std::string& shown : {root.Path(), std::string("/"), root.Path()}) {
        SCOPED_TRACE(shown);
        Application().Dispatch([&] { form.dcb.SetDrive(shown); });
        ASSERT_EQ(form.dcb.Drive(), shown);
        EXPECT_EQ(drive->text(QAccessible::Name).toStdString(), "Drive");
        EXPECT_EQ(drive->text(QAccessible::Value).toStdString(), shown);
    }
    ASSERT_EQ(drive->childCount(), 1);
    ASSERT_NE(drive->child(0), nullptr);
    EXPECT_EQ(drive->child(0)->object(), combo.view());
    EXPECT_EQ(drive->indexOfChild(drive->child(0)), 0);
    EXPECT_TRUE(drive->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    for (const QLabel* label : form.Widget()->findChildren<QLabel*>()) {
        EXPECT_NE(label->buddy(), &combo) << label->text().toStdString();
        EXPECT_NE(label->text(), QStringLiteral("Drive"));
    }
    EXPECT_TRUE(errors.empty());
}

// A list's rows are read without the blanks that pad them, as drawn otherwise.
TEST_F(Accessibility, RowsAreReadWithoutTheirPaddingBlanks) {
    ByteBuilder bytes;
    bytes.Filler(16).Delimiter();
    bytes.Text("AB      ").Text("  CD    ").Text("a\x07      ").Text("        ");
    for (int j = 5; j <= 32; ++j) bytes.Text(ByteBuilder::Name("N", j));
    bytes.Marker().Filler(4);
    Write("bank.img", bytes.String());
    root.MakeDir("data/sub dir");
    TForm1& form = Open(data);
    ASSERT_EQ(Entries(form.lb1)[0], "AB      ");
    struct Case {
        const TControl* list;
        int row;
        std::string drawn;  // UTF-8
    };
    const Case cases[] = {
        {&form.lb1, 0, "AB"},
        {&form.lb1, 1, "  CD"},
        {&form.lb1, 2, "a\xe2\x90\x87"},  // BEL as its control picture
        {&form.lb1, 4, "N-----05"},
        {&form.flb, 0, "bank.img"},
        {&form.dlb, static_cast<QAbstractItemView*>(form.dlb.Widget())->model()->rowCount() - 1,
         "sub dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c.list->Widget());
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->tableInterface(), nullptr);
        QAccessibleInterface* row = list->tableInterface()->cellAt(c.row, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), c.drawn);
    }
}

}  // namespace
}  // namespace nametables::testing
