/*
 * Puts the Find window on screen as a top-level FindWidget holding a text field, a results table,
 * a status line, a progress row with Cancel, and an add button. FoundModel supplies the table and
 * asks the Rows function given to SetRows only for rows the table draws, keeping the last row it
 * fetched. Keys, clicks and the close event become the public On* callbacks, each run through Call
 * so that a thrown std::exception ends up in the status line. Every child, the model included, is
 * parented to the widget, which FindWindowView owns, so model_ stays valid for as long as widget_
 * does.
 */
#include "platform/qt/FindWindowView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

#include "platform/qt/Application.h"
#include "platform/qt/DrawnText.h"
#include "platform/qt/InputHold.h"

namespace nametables {

// The results as the table asks for them: only the rows drawn are asked of the owner, so a
// search that finds a hundred thousand names costs the table nothing more than one that
// finds ten.
class FoundModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the view drop its selection and ask again for everything. The cache is
    // cleared before endResetModel so that no view can be handed a row from the previous results
    // under a reused index.
    void Assign(int count, FindWindowView::Rows rows) {
        beginResetModel();
        count_ = count;
        rows_ = std::move(rows);
        cached_.reset();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : count_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        // Five columns, matching Cell and the titles in headerData.
        return parent.isValid() ? 0 : 5;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Rows at or past count_ get an empty value, so rows_ is only ever asked for an index in
        // 0..count_-1.
        if (!index.isValid() || index.row() >= count_) return {};
        const FindWindowView::Row& row = RowAt(index.row());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole: {
                const QString text = Cell(row, index.column());
                // The tooltip carries the same cell text, passed through DrawnToolTip, so a value
                // cut short in its column can still be read in full.
                return role == Qt::DisplayRole ? QVariant(text) : QVariant(DrawnToolTip(text));
            }
            case Qt::ForegroundRole:
                // Greyed rows take the palette's disabled text colour. Other rows return nothing
                // and keep the view's default colour.
                if (!row.greyed) return {};
                return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[] = {"Name", "System", "Slot", "File", "Volume"};
        // Any section outside 0..4 gets an empty title.
        return section >= 0 && section < 5 ? QString::fromLatin1(titles[section]) : QString();
    }

private:
    static QString Cell(const FindWindowView::Row& row, int column) {
        switch (column) {
            case 0:
                return DrawnName(row.name);
            case 1:
                return DrawnText(row.system);
            case 2:
                return DrawnText(row.slot);
            case 3:
                return DrawnText(row.path);
            default:
                // Column 4 is the volume, and any other column falls here too.
                return DrawnText(row.volume);
        }
    }

    // A row is asked for once per cell and role: the last one is kept.
    const FindWindowView::Row& RowAt(int row) const {
        // The view asks once per cell and role, so drawing one row with 5 columns and 3 roles
        // makes 15 calls. Only the first of them reaches rows_. cachedRow_ starts at -1, and the
        // check on cached_ also covers the time after Assign cleared it.
        if (!cached_ || cachedRow_ != row) {
            cached_ = rows_(row);
            cachedRow_ = row;
        }
        return *cached_;
    }

    int count_ = 0;
    FindWindowView::Rows rows_;
    // Mutable because data() is const but fills the cache.
    mutable std::optional<FindWindowView::Row> cached_;
    mutable int cachedRow_ = -1;
};

namespace {

// The text field: Down moves into the results, Return opens the first one.
class FindField : public QLineEdit {
public:
    FindField(QWidget* parent, std::function<void()> down) : QLineEdit(parent), down_(down) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only a plain Down is taken. With any modifier, and for every other key, the event goes
        // to QLineEdit.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
            down_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> down_;
};

// The results: Return opens the selected one, as a double click does.
class ResultsView : public QTableView {
public:
    ResultsView(QWidget* parent, std::function<void()> open) : QTableView(parent), open_(open) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Both Return and the keypad's Enter open the selection, whatever the modifiers.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            open_();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> open_;
};

}  // namespace

// The window itself: Escape closes it; closing tells the view.
class FindWidget : public QWidget {
public:
    explicit FindWidget(FindWindowView& view) : view_(view) {}

    // Filled in by the FindWindowView constructor and null until then.
    QLineEdit* field = nullptr;
    QTableView* results = nullptr;
    QLabel* status = nullptr;
    QWidget* progressRow = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* folder = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* add = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        // OnClose runs through Call, so an error it throws goes to the status line and the close
        // is still accepted.
        view_.Call(view_.OnClose);
        event->accept();
    }

private:
    FindWindowView& view_;
};

FindWindowView::FindWindowView() : widget_(std::make_unique<FindWidget>(*this)) {
    FindWidget& window = *widget_;
    window.setWindowTitle(QStringLiteral("Find Name"));
    window.setAccessibleName(QStringLiteral("Find Name"));
    // The main window's closing ends the program, whether this window is open or not.
    window.setAttribute(Qt::WA_QuitOnClose, false);
    InputHold::SetOwnsItsInput(window);

    auto* layout = new QVBoxLayout(&window);
    window.field = new FindField(&window, [this] {
        // With no results, Down leaves the focus in the field. Otherwise it moves to the table and
        // selects the current row, or row 0 when nothing is selected.
        if (model_->rowCount() == 0) return;
        widget_->results->setFocus();
        widget_->results->selectRow(SelectedRow() < 0 ? 0 : SelectedRow());
    });
    window.field->setObjectName(QStringLiteral("findText"));
    window.field->setAccessibleName(QStringLiteral("Find name"));
    window.field->setPlaceholderText(QStringLiteral("Part of a name, or a pattern with * and ?"));
    layout->addWidget(window.field);

    // Parented to the window, which deletes it; model_ is only a pointer to it.
    model_ = new FoundModel(&window);
    auto* results = new ResultsView(&window, [this] {
        // With nothing selected, Return in the table does nothing.
        if (SelectedRow() >= 0)
            Call([this] {
                if (OnOpen) OnOpen(SelectedRow());
            });
    });
    window.results = results;
    results->setObjectName(QStringLiteral("findResults"));
    results->setAccessibleName(QStringLiteral("Results"));
    results->setModel(model_);
    results->setSelectionBehavior(QAbstractItemView::SelectRows);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results->setTabKeyNavigation(false);  // Tab leaves the table, as in the main window
    results->verticalHeader()->hide();
    results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 4 pixels, so none of them grows with
    // its content.
    results->verticalHeader()->setDefaultSectionSize(results->fontMetrics().height() + 4);
    // The file takes the room the other columns leave, its path cut in the middle so that
    // both its folder's start and its name show.
    results->setWordWrap(false);
    results->setTextElideMode(Qt::ElideMiddle);
    results->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Widths are in pixels for every column except 3, which is stretched to fill the rest.
    results->setColumnWidth(0, 80);
    results->setColumnWidth(1, 50);
    results->setColumnWidth(2, 40);
    results->setColumnWidth(4, 110);
    layout->addWidget(results, 1);

    window.status = new QLabel(&window);
    window.status->setObjectName(QStringLiteral("findStatus"));
    window.status->setAccessibleName(QStringLiteral("Status"));
    window.status->setTextFormat(Qt::PlainText);
    window.status->setWordWrap(true);
    layout->addWidget(window.status);

    window.progressRow = new QWidget(&window);
    auto* progressLayout = new QHBoxLayout(window.progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    window.progress = new QProgressBar(window.progressRow);
    window.progress->setObjectName(QStringLiteral("addProgress"));
    window.progress->setAccessibleName(QStringLiteral("Files added"));
    window.progress->setFormat(QStringLiteral("%v of %m files"));
    progressLayout->addWidget(window.progress, 1);
    window.folder = new QLabel(window.progressRow);
    window.folder->setObjectName(QStringLiteral("addFolder"));
    window.folder->setAccessibleName(QStringLiteral("Folder being added"));
    window.folder->setTextFormat(Qt::PlainText);
    window.folder->setMinimumWidth(80);
    // An ignored horizontal size policy lets a long folder name be cut short instead of widening
    // the window, but never below 80 pixels.
    window.folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressLayout->addWidget(window.folder, 2);
    window.cancel = new QPushButton(QStringLiteral("Cancel"), window.progressRow);
    window.cancel->setObjectName(QStringLiteral("cancelAdd"));
    window.cancel->setAccessibleName(QStringLiteral("Cancel adding"));
    window.cancel->setAutoDefault(true);
    progressLayout->addWidget(window.cancel);
    // Hidden until ShowProgress, and hidden again by HideProgress.
    window.progressRow->hide();
    layout->addWidget(window.progressRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    window.add = new QPushButton(QStringLiteral("Add Folder to Catalogue..."), &window);
    window.add->setObjectName(QStringLiteral("addFolderButton"));
    window.add->setAccessibleName(QStringLiteral("Add Folder to Catalogue"));
    window.add->setAutoDefault(true);
    buttons->addWidget(window.add);
    layout->addLayout(buttons);

    // Tab goes field, results, Cancel, add. Cancel cannot take the focus while its row is hidden.
    QWidget::setTabOrder(window.field, results);
    QWidget::setTabOrder(results, window.cancel);
    QWidget::setTabOrder(window.cancel, window.add);

    // textEdited fires only on the user's edits, so SetText never calls OnTextChanged.
    QObject::connect(window.field, &QLineEdit::textEdited, &window,
                     [this] { Call(OnTextChanged); });
    // Return in the field opens row 0, the first result, whatever is selected.
    QObject::connect(window.field, &QLineEdit::returnPressed, &window, [this] {
        if (model_->rowCount() > 0)
            Call([this] {
                if (OnOpen) OnOpen(0);
            });
    });
    QObject::connect(results, &QAbstractItemView::doubleClicked, &window,
                     [this](const QModelIndex& index) {
                         // The row is captured when the double click happens.
                         Call([this, row = index.row()] {
                             if (OnOpen) OnOpen(row);
                         });
                     });
    QObject::connect(window.add, &QPushButton::clicked, &window, [this] { Call(OnAddFolder); });
    QObject::connect(window.cancel, &QPushButton::clicked, &window, [this] { Call(OnCancelAdd); });
    window.resize(640, 400);
}

FindWindowView::~FindWindowView() = default;

void FindWindowView::Call(const std::function<void()>& callback) {
    // An empty callback is ignored. Only std::exception is caught, and anything else propagates to
    // the caller.
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        SetStatus(e.what());
    }
}

void FindWindowView::Show() {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    widget_->field->setFocus();
    // Selecting the whole text lets the next keystrokes replace the previous search.
    widget_->field->selectAll();
}

void FindWindowView::Close() { widget_->close(); }
bool FindWindowView::Visible() const { return widget_->isVisible(); }

void FindWindowView::Resize(int width, int height) { widget_->resize(width, height); }
int FindWindowView::Width() const { return widget_->width(); }
int FindWindowView::Height() const { return widget_->height(); }

std::string FindWindowView::Text() const { return widget_->field->text().toStdString(); }
void FindWindowView::SetText(const std::string& text) {
    widget_->field->setText(QString::fromStdString(text));
}

// Replacing the results resets the model, so the selection goes with it.
void FindWindowView::SetRows(int count, Rows rows) { model_->Assign(count, std::move(rows)); }
int FindWindowView::RowCount() const { return model_->rowCount(); }

int FindWindowView::SelectedRow() const {
    const QModelIndexList rows = widget_->results->selectionModel()->selectedRows();
    // The selection mode is single, so there is at most one selected row.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void FindWindowView::SetStatus(const std::string& status) {
    // The label holds the drawn text, and Status returns that drawn form rather than the string
    // that was passed in.
    widget_->status->setText(DrawnText(status));
}
std::string FindWindowView::Status() const { return widget_->status->text().toStdString(); }

void FindWindowView::ShowProgress(std::size_t done, std::size_t total, const std::string& folder) {
    QProgressBar& bar = *widget_->progress;
    // Until the walk has counted the files, the bar only shows that something happens.
    const int maximum = total == 0 ? 0 : static_cast<int>(std::min<std::size_t>(total, INT_MAX));
    // The range is set only when the maximum changes.
    if (bar.maximum() != maximum) bar.setRange(0, maximum);
    bar.setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
    widget_->folder->setText(DrawnText(folder));
    // The tooltip shows the whole folder, which the label may cut short.
    widget_->folder->setToolTip(DrawnToolTip(DrawnText(folder)));
    widget_->progressRow->show();
    // The add button stays disabled until HideProgress.
    widget_->add->setEnabled(false);
}

void FindWindowView::HideProgress() {
    widget_->progressRow->hide();
    widget_->add->setEnabled(true);
}

void FindWindowView::Post(std::function<void()> action) {
    // The queued call runs later in the widget's event loop, with the widget as its context
    // object.
    QMetaObject::invokeMethod(widget_.get(), std::move(action), Qt::QueuedConnection);
}

void FindWindowView::AfterHandlers(std::function<void()> action) {
    // The widget is passed to the application as the context for the deferred action.
    Application().AfterHandlers(widget_.get(), std::move(action));
}

QWidget* FindWindowView::Widget() const { return widget_.get(); }

}  // namespace nametables
