// Copying from the window: a name as drawn, a whole column, a file's record as the export
// writes it, a file's name and path; never a raw control byte.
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

using namespace Qt::StringLiterals;

// Bytes as text: UTF-8 when the whole text is valid, else Latin-1.
QString Decoded(const std::string& bytes) {
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (utf8.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) &&
        !utf8.contains(QChar::ReplacementCharacter)) {
        return utf8;
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(ClipboardText, DecodedWithEveryControlByteAsItsPicture) {
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"plain", u"plain"_s},
        {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"_s},  // UTF-8
        {"\xe9t\xe9", u"\u00e9t\u00e9"_s},          // Latin-1 bytes, not UTF-8
        {"ok \xc3\xa9 then \xff", u"ok \u00c3\u00a9 then \u00ff"_s},
        {"bell\x07 esc\x1b[201~ cr\r lf\n tab\t del\x7f",
         u"bell\u2407 esc\u241b[201~ cr\u240d lf\u240a tab\u2409 del\u2421"_s},
        {"\x01\x1f", u"\u2401\u241f"_s},
        {"\xe9\x1b", u"\u00e9\u241b"_s},
        {"\xc3\xa9\x1b", u"\u00e9\u241b"_s},
        {"name  ", u"name  "_s},  // a file name keeps its blanks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(ClipboardText(c.bytes), c.text);
    }
}

TEST(ClipboardName, AsDrawnWithoutPaddingBlanks) {
    const struct {
        std::string name;
        QString text;
    } cases[] = {
        {"A-----01", u"A-----01"_s},
        {"AB      ", u"AB"_s},
        {"  AB  ", u"  AB"_s},
        {"        ", u""_s},
        {"", u""_s},
        {"a\x07\x1b"
         "b\x7f"
         "c  ",
         u"a\u2407\u241bb\u2421c"_s},
        {"x \t", u"x \u2409"_s},  // a tab is drawn, not padding
        {"\r\n      ", u"\u240d\u240a"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        EXPECT_EQ(ClipboardName(c.name), c.text);
    }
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

    // The names of the odd table's first two entries: control bytes, a CR LF of its own
    // and the end of a terminal's bracketed paste.
    static constexpr std::string_view OddName1{
        "a\x07\x1b"
        "b\x7f"
        "c  ",
        8};
    static constexpr std::string_view OddName2{"x\r\ny\x1b[2~", 8};

    // A file whose first table holds OddName1 and OddName2.
    void WriteOddTable(const std::string& fileName) {
        ByteBuilder bytes;
        bytes.Filler(16).Delimiter();
        bytes.Text(OddName1).Text(OddName2);
        for (int j = 3; j <= 32; ++j) bytes.Text(ByteBuilder::Name("N", j));
        bytes.Marker().Filler(4);
        Write(fileName, bytes.String());
    }
};

TEST_F(Copy, CtrlCCopiesTheSelectedNameAsDrawn) {
    WriteOddTable("odd.img");
    TForm1& form = Open(data);
    ASSERT_EQ(form.lb1.Items()[0], OddName1);
    ClickRow(form.lb1, 0);
    QTest::keyClick(form.lb1.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), u"a\u2407\u241bb\u2421c"_s) << "no padding, no line end";

    ClickRow(form.lb1, 1);
    QTest::keyClick(form.lb1.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), u"x\u240d\u240ay\u241b[2~"_s);

    QTest::keyClick(form.flb.Widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("odd.img"));
}

TEST_F(Copy, MenuCopiesTheColumnAndTheRecordAsDrawnWithLineFeeds) {
    // Not valid UTF-8, and holding the end of a bracketed paste; listed before the LIST.TXT
    // the export adds.
    const std::string fileName = "b\xe9t\xe9 \x1b[201~.img";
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

    // LIST.TXT's record a line each, ended by LF, each line as its bytes decode, with the
    // odd names (which hold CR LF of their own) drawn in their places.
    const auto asCopied = [](std::string record) {
        const std::pair<std::string_view, QString> odd[] = {
            {OddName1, u"a\u2407\u241bb\u2421c  "_s},
            {OddName2, u"x\u240d\u240ay\u241b[2~"_s},
        };
        for (std::size_t k = 0; k < std::size(odd); ++k) {
            const std::size_t at = record.find(odd[k].first);
            if (at != std::string::npos) record.replace(at, 8, "@ODD" + std::to_string(k) + "@@@");
        }
        QString text;
        for (std::size_t from = 0, end; (end = record.find("\r\n", from)) != std::string::npos;
             from = end + 2) {
            text += Decoded(record.substr(from, end - from)) + u'\n';
        }
        for (std::size_t k = 0; k < std::size(odd); ++k) {
            text.replace(QString::fromStdString("@ODD" + std::to_string(k) + "@@@"), odd[k].second);
        }
        return text.replace(QChar(0x1b), QChar(0x241b));  // the file name's escape
    };

    PickFromMenu(form.lb2, 0, "Copy Record");
    EXPECT_EQ(Clipboard(), asCopied(listing.substr(second)));
    EXPECT_TRUE(Clipboard().contains(u"Content of  b\u00e9t\u00e9 \u241b[201~.img\n"_s));
    ClickRow(form.flb, rowOf("a.img"));
    PickFromMenu(form.lb2, 0, "Copy Record");
    EXPECT_EQ(Clipboard(), asCopied(listing.substr(0, second)));
    ClickRow(form.flb, rowOf(fileName));

    PickFromMenu(form.lb1, 3, "Copy Column");
    QString column = u"a\u2407\u241bb\u2421c\nx\u240d\u240ay\u241b[2~\n"_s;
    for (int j = 3; j <= 32; ++j)
        column += QString::fromStdString(ByteBuilder::Name("N", j)) + u'\n';
    EXPECT_EQ(Clipboard(), column);

    PickFromMenu(form.lb1, 5, "Copy Name");
    EXPECT_EQ(Clipboard(), QString::fromStdString(ByteBuilder::Name("N", 6)));

    PickFromMenu(form.flb, rowOf(fileName), "Copy Name");
    EXPECT_EQ(Clipboard(), u"b\u00e9t\u00e9 \u241b[201~.img"_s);
    PickFromMenu(form.flb, rowOf(fileName), "Copy Path");
    EXPECT_EQ(Clipboard(), Decoded(data + "/b\xe9t\xe9 ") + u"\u241b[201~.img"_s);
    PickFromMenu(form.flb, rowOf("a.img"), "Copy Path");
    EXPECT_EQ(Clipboard(), Decoded(data + "/a.img")) << "bytes without controls unchanged";
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace nametables::testing
