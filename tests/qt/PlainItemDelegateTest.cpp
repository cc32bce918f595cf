// The lists draw their rows themselves, laying each text out once; every row must look
// exactly as the style draws it, in every state a row can be in.
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>

#include "PlatformFixture.h"
#include "platform/qt/Controls.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/PlainItemDelegate.h"

namespace nametables::testing {
namespace {

// A column and a file list as the window has them.
class RowsForm : public TForm {
public:
    RowsForm() : column(*this, "column", {8, 24, 89, 433}), flb(*this, "flb", {104, 24, 145, 265}) {
        SetClientSize(260, 470);
        SetFont(TFont{8, TColor::WindowText});
    }
    TListBox column;
    TFileListBox flb;
};

QListView& ListViewOf(TControl& control) { return *static_cast<QListView*>(control.Widget()); }

// The view as it is drawn now, and as the style's own item drawing draws it.
struct Drawings {
    QImage own;
    QImage styles;
};

Drawings Draw(QListView& view) {
    Drawings drawings{view.grab().toImage(), {}};
    QAbstractItemDelegate* own = view.itemDelegate();
    QStyledItemDelegate styles;
    view.setItemDelegate(&styles);
    drawings.styles = view.grab().toImage();
    view.setItemDelegate(own);
    return drawings;
}

class PlainRows : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Names that kern, blanks, the widest letters, control bytes drawn as pictures,
        // Latin-1 letters, an empty name.
        column_ = {"AVATAR  ",
                   "To Ty Wa",
                   "        ",
                   "WWWWWWWW",
                   "a\x01\x1f\x7f"
                   "b",
                   "\xe9t\xe9 \xfc\xdf",
                   "",
                   " lead",
                   "iiiiiiii"};
        while (column_.size() < NamesPerColumn)
            column_.push_back("N" + std::to_string(column_.size()));
        // Long names the style elides, right-to-left and combined characters, pictures of
        // control bytes, a character from another font.
        root.MakeDir("files");
        for (const char* name :
             {"short.img", "a name far too long for the file list to show whole.img",
              "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 1.img", "e\xcc\x81t\xc3\xa9.img", "tab\there.img",
              "\xf0\x9f\x98\x80.img", "AVATAR.img"}) {
            root.Write(std::string("files/") + name, "x");
        }
        form_ = &Create<RowsForm>(root.Path());
        form_->column.Items().Assign(column_);
        form_->flb.SetDirectory(root / "files");
        QCoreApplication::processEvents();
    }

    // Checks both lists in the state `set` puts them in.
    void ExpectSameAsTheStyle(const char* state, const std::function<void(QListView&)>& set) {
        SCOPED_TRACE(state);
        for (TControl* list :
             {static_cast<TControl*>(&form_->column), static_cast<TControl*>(&form_->flb)}) {
            QListView& view = ListViewOf(*list);
            set(view);
            QCoreApplication::processEvents();
            const auto& delegate = dynamic_cast<const PlainItemDelegate&>(*view.itemDelegate());
            const long before = delegate.RowsDrawnHere();
            const Drawings drawings = Draw(view);
            EXPECT_GT(delegate.RowsDrawnHere(), before) << "no row took the shortcut";
            EXPECT_TRUE(drawings.own == drawings.styles)
                << view.objectName().toStdString() << " differs from the style's drawing";
        }
    }

    static constexpr std::size_t NamesPerColumn = 32;
    std::vector<std::string> column_;
    RowsForm* form_ = nullptr;
};

TEST_F(PlainRows, EveryStateLooksAsTheStyleDrawsIt) {
    ExpectSameAsTheStyle("nothing selected", [](QListView& view) { view.clearSelection(); });
    ExpectSameAsTheStyle("a row selected",
                         [](QListView& view) { view.setCurrentIndex(view.model()->index(1, 0)); });
    ExpectSameAsTheStyle("the view focused", [](QListView& view) {
        view.setCurrentIndex(view.model()->index(0, 0));
        view.setFocus();
    });
    ExpectSameAsTheStyle("disabled", [](QListView& view) {
        view.setCurrentIndex(view.model()->index(2, 0));
        view.setEnabled(false);
    });
    ExpectSameAsTheStyle("scrolled to the end", [](QListView& view) {
        view.setEnabled(true);
        view.setCurrentIndex(view.model()->index(view.model()->rowCount() - 1, 0));
    });
}

}  // namespace
}  // namespace nametables::testing
