// Opens the main window over a share that does not answer, as a user would start it:
//   dead_share_window DIR
// mounts a FUSE file system that never answers at DIR/share, in a mount namespace of this
// process's own, and starts the window in DIR with CONFIG.INI there. Exit status: 0 when
// the window opened with the share in its drive list and its directory list, without
// waiting on it; 1 when something else went wrong; 2 when the window waited on the share
// (the watchdog then ended the connection so that the program could go on); 77 when the
// machine cannot make such a mount.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeadMount.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    ++failures;
}

bool ListShows(const nametables::TControl& list, const QString& line) {
    const QAbstractItemModel& model = *static_cast<QAbstractItemView*>(list.Widget())->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == line) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dead_share_window DIR\n");
        return 1;
    }
    const std::string directory = argv[1];
    const std::string share = directory + "/share";

    // First, while the process has one thread.
    nametables::testing::DeadMount mount;
    std::string whyNot;
    if (!mount.Make(share, whyNot)) {
        std::fprintf(stderr, "no mount that does not answer here: %s\n", whyNot.c_str());
        return 77;
    }
    nametables::testing::Watchdog watchdog(std::chrono::seconds(20), [&mount] {
        std::fprintf(stderr, "the window waited on the share\n");
        mount.Abort();
    });

    if (::chdir(directory.c_str()) != 0) return 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    nametables::TApplication application(argc, argv);
    application.Initialize();
    std::vector<std::string> errors;
    application.SetErrorReport(
        [&errors](const std::string& message) { errors.push_back(message); });

    nametables::TForm1Options options;
    options.settingsPath = directory + "/CONFIG.INI";
    auto* form = application.CreateForm<nametables::TForm1>(options);
    QApplication::processEvents();
    auto& combo = *static_cast<QComboBox*>(form->dcb.Widget());
    combo.showPopup();  // the drive list is read again
    combo.hidePopup();
    QApplication::processEvents();
    const bool waited = watchdog.Stop();

    Check(form->Visible(), "the window is not shown");
    Check(combo.findText(QString::fromStdString(share)) >= 0, "the share is not a drive");
    Check(ListShows(form->dlb, QStringLiteral("share")), "the share is not in the directory list");
    for (const std::string& error : errors) Check(false, "reported: " + error);
    application.ReleaseMainForm();
    if (waited) return 2;
    return failures == 0 ? 0 : 1;
}
