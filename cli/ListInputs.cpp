#include "cli/ListInputs.h"

#include <sys/stat.h>

#include <cerrno>

#include "contents/ScanContents.h"
#include "listing/WriteListing.h"
#include "platform/core/FileList.h"
#include "platform/core/Paths.h"

namespace nametables {

std::vector<ListedFile> ListInputs(const std::vector<std::string>& paths, std::string_view mask,
                                   const ReportError& report) {
    std::vector<ListedFile> files;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            report(Error(path, errno));
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            files.push_back({path, false});
            continue;
        }
        try {
            for (const std::string& name : ListFiles(path, mask)) {
                files.push_back({JoinPath(path, name), true});
            }
        } catch (const Error& error) {
            report(error);
        }
    }
    return files;
}

bool AppendRecord(std::string& out, const ListedFile& file, const ReportError& report) {
    FileContents contents;
    try {
        contents = ScanContents(file.path);
    } catch (const Error& error) {
        // Asking only after a failure spares every other file a second stat.
        if (!(file.fromDirectory && !FileExists(file.path))) report(error);
        return false;
    }
    ListingColumns columns;
    for (std::size_t k = 0; k < contents.size() && k < columns.size(); ++k) {
        columns[k] = contents[k];
    }
    std::string caption(CaptionPrefix);
    caption += ' ';
    caption += FileNamePart(file.path);
    WriteListing(out, caption, columns);
    return true;
}

}  // namespace nametables
