// The mount-table parser against a plain reading of the table's lines, and the drive list
// built from it: each line of at least seven fields with a "-" field after the sixth gives
// its fifth field (escapes \ooo decoded) and the field after that "-"; the drives are
// absolute, distinct, in byte order, none a pseudo file system or below /proc, /sys or
// /dev; a directory's drive holds it.
//
// Input: the text of /proc/self/mountinfo.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/core/Volumes.h"

namespace {

void Expect(bool holds, const char* what) {
    nametables::fuzz::Check(holds, "fuzz_mountinfo", what);
}

std::string Decoded(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos &&
                std::stoi(digits, nullptr, 8) <= 255) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<nametables::MountEntry> ReferenceMounts(const std::string& text) {
    std::vector<nametables::MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::string field;
        for (const char c : line + ' ') {
            if (c != ' ') {
                field += c;
            } else if (!field.empty()) {
                fields.push_back(field);
                field.clear();
            }
        }
        for (std::size_t i = 6; i + 1 < fields.size(); ++i) {
            if (fields[i] == "-") {
                mounts.push_back({Decoded(fields[4]), Decoded(fields[i + 1])});
                break;
            }
        }
    }
    return mounts;
}

bool Below(const std::string& inner, const std::string& outer) {
    return inner == outer || inner.starts_with(outer.ends_with('/') ? outer : outer + "/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<nametables::MountEntry> mounts = nametables::ParseMountInfo(text);
    const std::vector<nametables::MountEntry> reference = ReferenceMounts(text);
    Expect(mounts.size() == reference.size(), "finds another number of mounts");
    for (std::size_t i = 0; i < mounts.size() && i < reference.size(); ++i) {
        Expect(mounts[i].mountPoint == reference[i].mountPoint, "reads another mount point");
        Expect(mounts[i].fsType == reference[i].fsType, "reads another file system type");
    }

    const std::vector<std::string> drives = nametables::DrivesFromMounts(mounts);
    Expect(std::is_sorted(drives.begin(), drives.end()), "drives out of order");
    Expect(std::adjacent_find(drives.begin(), drives.end()) == drives.end(), "a drive twice");
    for (const std::string& drive : drives) {
        Expect(drive.starts_with("/"), "a drive that is not absolute");
        for (const char* tree : {"/proc", "/sys", "/dev"}) {
            Expect(!Below(drive, tree), "a drive below a system tree");
        }
        const bool fromUserMount =
            std::any_of(mounts.begin(), mounts.end(), [&](const nametables::MountEntry& m) {
                return m.mountPoint == drive && m.fsType != "proc" && m.fsType != "sysfs";
            });
        Expect(fromUserMount, "a drive that no mount of a user's file system gives");
        Expect(nametables::DriveOf(drives, drive) == drive, "a drive is not its own drive");
    }
    // A directory named by the input's first line: its drive holds it, and no longer drive
    // does.
    const std::string directory = text.substr(0, text.find('\n'));
    const std::string drive = nametables::DriveOf(drives, directory);
    if (!drive.empty()) Expect(Below(directory, drive), "a drive that does not hold the directory");
    for (const std::string& other : drives) {
        if (Below(directory, other)) Expect(other.size() <= drive.size(), "not the longest drive");
    }
    return 0;
}
