// Copying from the window: a name as its bytes, a whole column, a file's record as the
// export writes it, a file's path.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "WindowFixture.h"
#include "platform/qt/Clipboard.h"

namespace nametables::testing {
namespace {

// The clipboard's rule, written out here: UTF-8 when the whole text is valid, else Latin-1.
QString Decoded(const std::string& bytes) {
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (utf8.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) &&
        !utf8.contains(QChar::ReplacementCharacter)) {
        return utf8;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(ClipboardText, ValidUtf8AsUtf8OtherBytesAsLatin1) {
    for (const std::string& bytes : {
             std::string("plain"),
             std::string("\xc3\xa9t\xc3\xa9"),  // UTF-8
             std::string("\xe9t\xe9"),          // Latin-1 bytes, not UTF-8
             std::string("ok \xc3\xa9 then \xff"),
             std::string("bell\x07 nul\0 end", 14),
         }) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(ClipboardText(bytes), Decoded(bytes));
    }
    EXPECT_EQ(ClipboardText("\xc3\xa9"), QString(QChar(0xE9)));
    EXPECT_EQ(ClipboardText("\xe9"), QString(QChar(0xE9)));
}

class Copy : public WindowTest {
protected:
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

    // Opens the list's context menu on its row and picks the entry `label`.
    static void PickFromMenu(TControl& list, int row, const QString& label) {
        auto& view = *static_cast<QAbstractItemView*>(list.Widget());
        const QPoint at = RowCenter(view, row);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == label) picked = action;
        }
        ASSERT_NE(picked, nullptr) << label.toStdString();
        ASSERT_TRUE(picked->isEnabled());
        picked->trigger();
        menu->close();
    }

    // A file whose first table holds a name with control bytes.
    void WriteOddTable(const std::string& fileName) {
        ByteBuilder bytes;
        bytes.Filler(16).Delimiter();
        bytes.Text(
            std::string("a\x07\x1b"
                        "b\x7f"
                        "c  ",
                        8));
        for (int j = 2; j <= 32; ++j) bytes.Text(ByteBuilder::Name("N", j));
        bytes.Marker().Filler(4);
        Write(fileName, bytes.String());
    }
};

TEST_F(Copy, CtrlCCopiesTheSelectedNameAsItsBytes) {
    WriteOddTable("odd.img");
    TForm1& form = Open(data);
    ASSERT_EQ(form.lb1.Items()[0].substr(0, 2), "a\x07");
    ClickRow(form.lb1, 0);
    QTest::keyClick(form.lb1.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Decoded(form.lb1.Items()[0]));
    EXPECT_FALSE(Clipboard().contains(QChar(0x2407))) << "not as drawn";

    QTest::keyClick(form.flb.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("odd.img"));
}

TEST_F(Copy, MenuCopiesTheColumnAndTheRecordAsTheExportWritesIt) {
    const std::string fileName = "\xe9t\xe9 odd.img";  // not valid UTF-8
    WriteOddTable(fileName);
    WriteTables("a.img", {"A1", "A2"});
    TForm1& form = Open(data);
    ASSERT_EQ(form.flb.Items()[1], fileName);
    Click(form.Button2);
    ASSERT_TRUE(errors.empty());
    // The file list soon shows LIST.TXT too: its rows are found by name once it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.flb.Items().Count() == 3; }, 5000));
    const auto rowOf = [&form](const std::string& name) {
        const std::vector<std::string>& files = form.flb.Items().Entries();
        return static_cast<int>(std::find(files.begin(), files.end(), name) - files.begin());
    };
    const std::string listing = ReadFileBytes(data + "/LIST.TXT");
    const std::size_t second = listing.find("Content of  " + fileName);
    ASSERT_NE(second, std::string::npos);

    PickFromMenu(form.lb2, 0, "Copy Record");
    EXPECT_EQ(Clipboard(), Decoded(listing.substr(second)));
    ClickRow(form.flb, rowOf("a.img"));
    PickFromMenu(form.lb2, 0, "Copy Record");
    EXPECT_EQ(Clipboard(), Decoded(listing.substr(0, second)));
    ClickRow(form.flb, rowOf(fileName));

    PickFromMenu(form.lb1, 3, "Copy Column");
    std::string column;
    for (const std::string& name : form.lb1.Items().Entries()) column += name + "\n";
    EXPECT_EQ(Clipboard(), Decoded(column));

    PickFromMenu(form.lb1, 5, "Copy Name");
    EXPECT_EQ(Clipboard(), Decoded(ByteBuilder::Name("N", 6)));

    PickFromMenu(form.flb, rowOf(fileName), "Copy Path");
    EXPECT_EQ(Clipboard(), Decoded(data + "/" + fileName));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
