#include "cli/ListInputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "contents/ScanContents.h"
#include "listing/FileRecord.h"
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
    std::optional<FileContents> contents;
    try {
        // Only a file of a directory's list may have vanished without a word.
        contents = file.fromDirectory ? ScanListedFile(file.path) : ScanContents(file.path);
    } catch (const Error& error) {
        report(error);
        return false;
    }
    if (!contents) return false;
    WriteFileRecord(out, file.path, *contents);
    return true;
}

}  // namespace nametables
