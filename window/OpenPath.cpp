// Opening a file or folder named on the command line or dropped on the window.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/core/Error.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"
#include "window/Unit1.h"

namespace nametables {

void TForm1::OpenPath(const std::string& path) {
    const std::string absolute = AbsolutePath(path, CurrentDirectory());
    struct stat info {};
    if (::stat(absolute.c_str(), &info) != 0) throw Error(path, errno);
    const bool isDirectory = S_ISDIR(info.st_mode);
    const std::string directory = isDirectory ? absolute : DirectoryPart(absolute);
    const std::string entry = isDirectory ? std::string() : FileNamePart(absolute);

    // The steps a user takes: the drive, the directory, then the file, each firing its
    // change as a pick does.
    const std::string drive = dcb.DriveOf(directory);
    if (!drive.empty()) dcb.SetDrive(drive);
    dlb.SetDirectory(directory);
    if (isDirectory) return;

    const std::vector<std::string>& names = flb.Items().Entries();
    const auto at = std::find(names.begin(), names.end(), entry);
    if (at == names.end()) {
        flb.SetItemIndex(-1);
        throw Error(path, "not in the file list");
    }
    const int index = static_cast<int>(at - names.begin());
    if (index == flb.ItemIndex()) return;  // shown already
    flb.SetItemIndex(index);
    flbChange();
}

void TForm1::ShowFoundFile(const std::string& path) {
    const bool hidden = !FileMask(flb.Mask()).Matches(FileNamePart(path));
    try {
        OpenPath(path);
    } catch (const Error&) {
        if (hidden) throw Error(path, "hidden by the file list's mask \"" + flb.Mask() + "\"");
        throw;
    }
    BringToFront();
}

void TForm1::ShowFoundName(const std::string& path, int system, int slot) {
    ShowFoundFile(path);
    const std::array<TListBox*, TablesPerFile> columns{&lb1, &lb2, &lb3, &lb4};
    if (system >= 0 && static_cast<std::size_t>(system) < columns.size()) {
        columns[static_cast<std::size_t>(system)]->SetItemIndex(slot - 1);
    }
}

}  // namespace nametables
