// Renders the window with a file's four tables shown into a PNG, as a user would see it:
//   window_screenshot OUTPUT.png [--control-bytes | --drive-labels]
// With --control-bytes the file shown and its names hold control bytes, drawn as their
// control pictures. With --drive-labels the drives are labelled volumes, and the drive
// selector's open list is written beside OUTPUT too (OUTPUT-drives.png).
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LabelledMachine.h"
#include "ScreenshotSupport.h"
#include "TableBytes.h"
#include "TempDir.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
    // Each flag is recognised only as the second of exactly two arguments; any other argument
    // count, or an unknown flag, fails the check below with exit code 2.
    const bool controlBytes = argc == 3 && std::string(argv[2]) == "--control-bytes";
    const bool driveLabels = argc == 3 && std::string(argv[2]) == "--drive-labels";
    if (argc != 2 && !controlBytes && !driveLabels) {
        std::fprintf(stderr,
                     "usage: window_screenshot OUTPUT.png [--control-bytes | --drive-labels]\n");
        return 2;
    }
    const std::string output = argv[1];
    // This runs before the application is built, since Qt chooses its platform plugin when the
    // application object is constructed.
    nametables::testing::ChooseOffscreenUnlessSet();
    nametables::TApplication application(argc, argv);
    nametables::testing::PrepareScreenshot(application);

    nametables::testing::TempDir home;
    const std::string dir = home.MakeDir("tables");
    nametables::testing::ByteBuilder bytes;
    // The image is 32 filler bytes, then four tables of 32, 10, 12 and 4 names, each followed by
    // seven filler bytes.
    bytes.Filler(32);
    bytes.WordTable({"PIANO",   "E.PIANO", "HARPSI", "CLAVI",    "VIBES", "MARIMBA",  "ORGAN 1",
                     "ORGAN 2", "STRINGS", "BRASS",  "FLUTE",    "OBOE",  "CLARINET", "SAX",
                     "TRUMPET", "HORN",    "GUITAR", "E.GUITAR", "BASS",  "SYN BASS", "SYNLEAD",
                     "PAD",     "CHOIR",   "BELL",   "HARP",     "KOTO",  "SITAR",    "DRUMS",
                     "PERC",    "FX 1",    "FX 2",   "INIT"}).Filler(7);
    bytes.WordTable({"WARM PAD", "GLASS", "SWEEP", "RAIN", "WIND", "COMET", "AURORA", "DRIFT",
                     "ECHOES", "MIST"}).Filler(7);
    bytes.WordTable({"KICK", "SNARE", "HAT", "OPENHAT", "TOM 1", "TOM 2", "CRASH", "RIDE", "CLAP",
                     "RIM", "COWBELL", "SHAKER"}).Filler(7);
    bytes.WordTable({"USER 01", "USER 02", "USER 03", "USER 04"}).Filler(7);
    if (controlBytes) {
        nametables::testing::ByteBuilder odd;
        odd.Filler(32);
        odd.WordTable({"BELL\x07", "\x1b[2J", "TAB\tTAB", "NUL\x7f", "\x02\x03\x04\x05\x06",
                       "CR\rLF\n", "PLAIN"}).Filler(7);
        // The name begins with "0", so it sorts ahead of bank01.img in the file list.
        home.Write("tables/0\x1b odd\t.img", odd.Data());
    }
    home.Write("tables/bank01.img", bytes.Data());
    // These two files and the archive directory only fill the file and directory lists.
    home.Write("tables/bank02.img", std::string(100, '.'));
    home.Write("tables/drums.dat", std::string(100, '.'));
    home.MakeDir("tables/archive");

    nametables::testing::LabelledMachine machine;
    if (driveLabels) {
        // Label links point at devices relative to the label directory. Mount points escape a
        // space as \040, and labels escape it as \x20. The label of sdd1 holds a control byte and
        // a byte that is not UTF-8. The NFS share has no device and no label.
        machine.Mount(machine.Device("sda2"), "/");
        machine.LabelLink("SYSTEM", "../../sda2");
        machine.Mount(machine.Device("sdb1"), "/media/a/DISK1", "vfat");
        machine.LabelLink("DISK1", "../../sdb1");
        machine.Mount(machine.Device("sdc1"), "/media/a/My\\040Photos", "exfat");
        machine.LabelLink("My\\x20Photos", "../../sdc1");
        machine.Mount(machine.Device("sdd1"), "/media/a/BAD", "vfat");
        machine.LabelLink("Esc\\x1b\\xff", "../../sdd1");
        machine.Mount("server:/export", "/mnt/share", "nfs");
        // The mount table is copied into the factory once. The machine is captured by reference,
        // so it must outlive every volume the factory makes.
        application.SetVolumeFactory([&machine, table = machine.MountInfo()] {
            return std::make_unique<nametables::MountInfoVolumes>(table, machine.DeviceDirectory());
        });
    }

    // The window opens in the directory it was started from. CONFIG.INI lives in the temporary
    // home, so no real settings are read or changed.
    if (::chdir(dir.c_str()) != 0) return 1;
    nametables::TForm1Options options;
    options.settingsPath = home / "CONFIG.INI";
    auto* form = application.CreateForm<nametables::TForm1>(options);
    // Three passes over the event queue let the form lay itself out and fill its lists before it
    // is grabbed.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // QPixmap::save picks the image format from the file's suffix; a failed write exits with 1.
    if (!form->Widget()->grab().save(QString::fromStdString(output))) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    if (driveLabels) {
        auto* combo = form->Widget()->findChild<QComboBox*>("dcb");
        combo->showPopup();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        // For example, "shot.png" becomes "shot-drives.png". Without ".png", rfind gives npos and
        // the whole name is kept, so "shot" also becomes "shot-drives.png".
        const std::string list = output.substr(0, output.rfind(".png")) + "-drives.png";
        // The open list is its own top-level window, so its window is grabbed rather than the
        // form.
        if (!combo->view()->window()->grab().save(QString::fromStdString(list))) {
            std::fprintf(stderr, "cannot write %s\n", list.c_str());
            return 1;
        }
        combo->hidePopup();
    }
    // The form is released while the machine still exists; the machine is declared after the
    // application, so it is destroyed first.
    application.ReleaseMainForm();
    return 0;
}
