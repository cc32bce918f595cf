// The floor of the window's start-up: a bare Qt program with the controls of the main
// window laid out as it lays them out (the column titles, four list columns, the status
// label, the export button, the file and directory lists, the drive selector), empty, in
// the window's font, that tells when its first frame was painted the way the window does
// (see platform/qt/FirstPaintReport.h). It reads no settings, no drives and no directory.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QWidget>

#include "platform/qt/FirstPaintReport.h"

namespace {

QFont WindowFont(int pointSize) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

QListView* MakeList(QWidget& window, int left, int top, int width, int height) {
    auto* list = new QListView(&window);
    list->setModel(new QStringListModel(list));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setGeometry(left, top, width, height);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("nametables"));
    window.resize(547, 488);
    window.setFont(WindowFont(8));

    const char* titles[] = {"System A", "System B", "System C", "System D"};
    for (int k = 0; k < 4; ++k) {
        auto* title = new QLabel(QString::fromLatin1(titles[k]), &window);
        title->setGeometry(8 + 96 * k, 8, 44, 13);
        MakeList(window, 8 + 96 * k, 24, 89, 425);
    }
    auto* status = new QLabel(&window);
    status->setGeometry(8, 461, 89, 16);
    status->setFont(WindowFont(10));
    auto* button = new QPushButton(QStringLiteral("Export Contents To ASCII"), &window);
    button->setGeometry(392, 456, 145, 25);
    MakeList(window, 392, 184, 145, 265);
    MakeList(window, 392, 48, 145, 129);
    auto* drives = new QComboBox(&window);
    drives->setGeometry(392, 24, 145, 19);

    nametables::ReportFirstPaint(window);
    window.show();
    return application.exec();
}
