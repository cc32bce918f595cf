// Where an export writes LIST.TXT: in the directory shown, or, when nothing can be written
// there, wherever the user chooses instead.
#include <cerrno>

#include "platform/core/Error.h"
#include "platform/core/Paths.h"
#include "platform/core/StartDirectory.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

namespace nametables {

namespace {

// A read-only medium or a directory the user may not write: somewhere else may do.
bool CannotWriteThere(int errnum) { return errnum == EROFS || errnum == EACCES || errnum == EPERM; }

}  // namespace

std::unique_ptr<ListingFile> TForm1::CreateListing() {
    const std::string path = JoinPath(dlb.Directory(), ListingName);
    try {
        return std::make_unique<ListingFile>(path);
    } catch (const Error& e) {
        if (!CannotWriteThere(e.Errnum())) throw;
        if (!Application().AskAfterError(e.what(), "Save the listing somewhere else?")) return {};
        const std::string home = HomeDirectory();
        const std::string elsewhere =
            Application().ChooseSaveFile(JoinPath(home.empty() ? "/" : home, ListingName));
        if (elsewhere.empty()) return {};  // cancelled: nothing is written
        return std::make_unique<ListingFile>(elsewhere);
    }
}

}  // namespace nametables
