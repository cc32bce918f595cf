// Text that looks like markup is drawn as the characters it holds, by every control: file,
// directory and column rows and their tooltips, drive entries, labels, buttons, the title
// and the error box. A name holding <img src=...> pointing at a FIFO must never make Qt
// open it: a FIFO watch sees any open and lets it go on, so the test fails instead of
// hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "PlatformFixture.h"
#include "platform/qt/Controls.h"
#include "platform/qt/ErrorBox.h"
#include "platform/qt/FileControls.h"

// Failures show the text, not its code units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace nametables::testing {
namespace {

// A FIFO that tells whether anything opened it. Opening a FIFO to read blocks until a
// writer comes: the watch keeps opening the writing end without blocking, which succeeds
// only while a reader waits, and closes it at once, so the reader goes on (reading nothing)
// and the test fails instead of hanging. Whatever else holds the test past its deadline
// ends the process with a message.
class FifoWatch {
public:
    explicit FifoWatch(std::string path, std::chrono::seconds deadline = std::chrono::seconds(60))
        : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
        thread_ = std::thread([this, deadline] { Watch(deadline); });
    }
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    // Whether a reader opened the FIFO since the last call.
    bool TakeOpened() { return opened_.exchange(false); }

private:
    void Watch(std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;  // before the reader can go on: it waits for the close
                ::close(fd);
            }
            if (std::chrono::steady_clock::now() > end) {
                std::fprintf(stderr, "FifoWatch: the test is still running after %lld s\n",
                             static_cast<long long>(deadline.count()));
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string path_;
    std::atomic<bool> opened_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What a label shows of its text: Qt reads rich text where the format says so or, by
// default (tooltips), where the text looks like markup.
QString ShownBy(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a button shows of its text: "&&" is one "&", another "&" marks a mnemonic and is
// not drawn.
QString ShownByButton(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

struct HostileCase {
    const char* name;
    std::string bytes;  // a file name, a directory's, a drive's, a caption, a table name
    QString shown;      // what every control shows of them
};

// Names that point at the FIFO "fifo" in the current directory, relatively or through
// escaped slashes (Qt decodes them).
std::vector<HostileCase> Cases(const std::string& fifo) {
    std::string escaped;
    for (const char c : fifo) escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    return {
        {"ImageOfARelativeFifo", "x<img src=\"fifo\">.img",
         QStringLiteral(u"x<img src=\"fifo\">.img")},
        {"ImageOfAnEscapedPath", "y<img src=\"" + escaped + "\">.img",
         QString::fromStdString("y<img src=\"" + escaped + "\">.img")},
        {"Bold", "<b>bold.img", QStringLiteral(u"<b>bold.img")},
        {"Entity", "a&amp;b .img", QStringLiteral(u"a&amp;b .img")},
        {"Mnemonic", "&Export", QStringLiteral(u"&Export")},
        {"LineBreak", "two\nlines.img", QStringLiteral(u"two\u240alines.img")},
        {"ControlByte", "esc\x1b[2J.img", QStringLiteral(u"esc\u241b[2J.img")},
    };
}

// One control of each kind.
class EveryControlForm : public TForm {
public:
    EveryControlForm()
        : label(*this, "label", {8, 8, 300, 16}),
          button(*this, "button", {8, 30, 300, 25}),
          column(*this, "column", {8, 60, 300, 200}),
          flb(*this, "flb", {320, 184, 300, 265}),
          dlb(*this, "dlb", {320, 48, 300, 129}),
          dcb(*this, "dcb", {320, 24, 300, 19}) {
        SetClientSize(640, 480);
    }
    TLabel label;
    TButton button;
    TListBox column;
    TFileListBox flb;
    TDirectoryListBox dlb;
    TDriveComboBox dcb;
};

class HostileText : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        watch_ = std::make_unique<FifoWatch>(root / "fifo");
        cases_ = Cases(root / "fifo");
        files_ = root.MakeDir("files");
        directories_ = root.MakeDir("directories");
        for (const HostileCase& c : cases_) {
            root.Write("files/" + c.bytes, "x");
            root.MakeDir("directories/" + c.bytes);
            drives.push_back(root / c.bytes);
        }
        // Qt reads a relative source from the current directory: the FIFO lies there.
        form_ = &Create<EveryControlForm>(root.Path());
        form_->flb.SetDirectory(files_);
        form_->dlb.SetDirectory(directories_);
        QCoreApplication::processEvents();
        ASSERT_FALSE(watch_->TakeOpened());
    }

    void TearDown() override {
        QToolTip::hideText();
        PlatformTest::TearDown();
    }

    // The row of a list that holds `shown`.
    static QModelIndex RowOf(TControl& list, const QString& shown) {
        const QAbstractItemModel& model = *static_cast<QAbstractItemView*>(list.Widget())->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == shown) return model.index(row, 0);
        }
        return {};
    }

    // Checks a row's text and its tooltip, as the model gives it and as the tooltip shows
    // when the mouse rests on the row.
    void ExpectRowShows(TControl& list, const QString& shown) {
        auto& view = *static_cast<QAbstractItemView*>(list.Widget());
        const QModelIndex index = RowOf(list, shown);
        ASSERT_TRUE(index.isValid()) << "no row shows " << shown.toStdString();
        EXPECT_EQ(ShownBy(index.data(Qt::ToolTipRole).toString(), Qt::AutoText), shown);

        view.scrollTo(index);
        const QPoint at = view.visualRect(index).center();
        QHelpEvent hover(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &hover);
        const QLabel* tip = ShownToolTip();
        ASSERT_NE(tip, nullptr) << "no tooltip for " << shown.toStdString();
        EXPECT_EQ(ShownBy(tip->text(), tip->textFormat()), shown);
        QToolTip::hideText();
    }

    static const QLabel* ShownToolTip() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
                return qobject_cast<QLabel*>(widget);
            }
        }
        return nullptr;
    }

    void ExpectFifoUntouched(const char* by) {
        EXPECT_FALSE(watch_->TakeOpened()) << by << " opened the FIFO named in the text";
    }

    std::unique_ptr<FifoWatch> watch_;
    std::vector<HostileCase> cases_;
    std::string files_;
    std::string directories_;
    EveryControlForm* form_ = nullptr;
};

TEST_F(HostileText, EveryControlShowsTheCharactersAndOpensNothing) {
    EveryControlForm& form = *form_;
    auto& combo = *static_cast<QComboBox*>(form.dcb.Widget());
    combo.showPopup();  // reads the drives again
    combo.hidePopup();

    for (const HostileCase& c : cases_) {
        SCOPED_TRACE(c.name);

        ExpectRowShows(form.flb, c.shown);
        ExpectFifoUntouched("the file list");
        ExpectRowShows(form.dlb, c.shown);
        ExpectFifoUntouched("the directory list");

        form.column.Items().Assign({c.bytes});
        ExpectRowShows(form.column, c.shown);
        ExpectFifoUntouched("a column");

        const int entry = combo.findText(QString::fromStdString(root.Path()) + u'/' + c.shown);
        ASSERT_GE(entry, 0) << "no drive shows the name";
        EXPECT_FALSE(combo.itemData(entry, Qt::ToolTipRole).isValid());

        form.label.SetCaption(c.bytes);
        auto& label = *static_cast<QLabel*>(form.label.Widget());
        EXPECT_EQ(ShownBy(label.text(), label.textFormat()), c.shown);
        label.grab();
        ExpectFifoUntouched("a label");

        form.button.SetCaption(c.bytes);
        const auto& button = *static_cast<QPushButton*>(form.button.Widget());
        EXPECT_EQ(ShownByButton(button.text()), c.shown);
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty()) << "no key from a name";

        form.SetCaption("Content of  " + c.bytes);
        EXPECT_EQ(form.Widget()->windowHandle()->title(),
                  QStringLiteral(u"Content of  ") + c.shown);

        const std::unique_ptr<QMessageBox> box =
            MakeErrorBox(c.bytes + ": Permission denied", form.Widget());
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(ShownBy(box->text(), box->textFormat()),
                  c.shown + QStringLiteral(u": Permission denied"));
        box->grab();  // laid out and drawn, never shown
        ExpectFifoUntouched("the error box");
    }
}

}  // namespace
}  // namespace nametables::testing
