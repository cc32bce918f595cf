/*
 * Reads the kernel's mount table, parses each line into a MountEntry and reduces the entries to a
 * sorted list of drives: absolute mount points outside the pseudo file systems and the /proc, /sys
 * and /dev trees. DriveOf maps a directory to the drive with the longest mount point containing
 * it. LabelDrives attaches a label by resolving a mount's source and looking it up in the label
 * links, and DriveDirectories remembers the last directory visited on each drive. MountInfoVolumes
 * rereads the table on every call, so each list shows the mounts of that moment.
 */
#include "platform/core/Volumes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "platform/core/DiskLinks.h"
#include "platform/core/Error.h"
#include "platform/core/ReadBytes.h"

namespace nametables {

namespace {

// File systems that hold no files of the user's: kernel interfaces and automount traps.
constexpr std::array<std::string_view, 18> PseudoFileSystems = {
    "proc",     "sysfs",   "devtmpfs",  "devpts",      "cgroup", "cgroup2",
    "mqueue",   "debugfs", "tracefs",   "securityfs",  "pstore", "bpf",
    "configfs", "fusectl", "hugetlbfs", "binfmt_misc", "autofs", "efivarfs",
};

// Trees whose mounts belong to the kernel and the devices, whatever their type.
constexpr std::array<std::string_view, 3> SystemTrees = {"/proc", "/sys", "/dev"};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes blank, tab, newline and backslash in mount points as "\ooo".
std::string DecodeEscapes(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded; i + 3 < size keeps all three
        // in range. Example: "a\040b" becomes "a b".
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach up to 511; a value above 0xFF does not fit a byte and its
            // text is kept as written.
            if (value <= 0xFF) {
                decoded.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    // Runs of blanks would give empty fields, which are skipped, so "a  b" gives two fields.
    while (pos <= line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) fields.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

// Whether `inner` is `outer` or lies below it.
bool IsAtOrBelow(std::string_view inner, std::string_view outer) {
    if (inner.size() < outer.size() || inner.substr(0, outer.size()) != outer) return false;
    // The prefix must end at a component boundary: "/devices" is not below "/dev" but "/dev/pts"
    // is; an outer of "/" covers every absolute path.
    return inner.size() == outer.size() || outer.back() == '/' || inner[outer.size()] == '/';
}

bool IsPseudoFileSystem(std::string_view fsType) {
    return std::find(PseudoFileSystems.begin(), PseudoFileSystems.end(), fsType) !=
           PseudoFileSystems.end();
}

bool IsInSystemTree(std::string_view mountPoint) {
    return std::any_of(SystemTrees.begin(), SystemTrees.end(),
                       [&](std::string_view tree) { return IsAtOrBelow(mountPoint, tree); });
}

std::string ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(path, errno);
    std::string text;
    const int failure = ReadAll(fd, text);
    ::close(fd);
    if (failure != 0) throw Error(path, failure);
    return text;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    // A line: ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE ...
    std::vector<MountEntry> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> fields = SplitFields(text.substr(pos, end - pos));
        pos = end + 1;

        // Lines with fewer than six fields are skipped, which also keeps fields.begin() + 6 in
        // range.
        if (fields.size() < 6) continue;
        // The optional fields vary in number, so the "-" is searched for after the six fixed ones;
        // the type follows it and the source, which may be missing, comes next.
        const auto separator = std::find(fields.begin() + 6, fields.end(), "-");
        if (separator == fields.end() || separator + 1 == fields.end()) continue;
        const std::string_view source = separator + 2 != fields.end() ? *(separator + 2) : "";
        // Field 4 is the mount point and field 3 the root within the mounted file system.
        mounts.push_back(MountEntry{DecodeEscapes(fields[4]), DecodeEscapes(*(separator + 1)),
                                    DecodeEscapes(fields[3]), DecodeEscapes(source)});
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable() {
    return ParseMountInfo(ReadWholeFile(std::string(MountInfoFile)));
}

std::vector<std::string> DrivesFromMounts(const std::vector<MountEntry>& mounts) {
    std::vector<std::string> drives;
    for (const MountEntry& mount : mounts) {
        if (mount.mountPoint.empty() || mount.mountPoint.front() != '/') continue;
        if (IsPseudoFileSystem(mount.fsType) || IsInSystemTree(mount.mountPoint)) continue;
        drives.push_back(mount.mountPoint);
    }
    // std::string orders by unsigned bytes, and "/" sorts before any other absolute path.
    std::sort(drives.begin(), drives.end());
    // A point listed more than once, as when mounts are stacked on it, appears once in the result.
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

std::string DriveOf(const std::vector<std::string>& drives, std::string_view directory) {
    const std::string* best = nullptr;
    for (const std::string& drive : drives) {
        if (drive.empty() || !IsAtOrBelow(directory, drive)) continue;
        // The longest containing mount point wins: with drives "/" and "/home", "/home/a" belongs
        // to "/home". No containing drive gives an empty string.
        if (best == nullptr || drive.size() > best->size()) best = &drive;
    }
    return best ? *best : std::string();
}

std::vector<LabelledDrive> LabelDrives(const std::vector<MountEntry>& mounts,
                                       const std::map<std::string, std::string>& labelLinks,
                                       const std::function<std::string(const std::string&)>& resolve) {
    std::vector<LabelledDrive> labelled;
    for (std::string& drive : DrivesFromMounts(mounts)) {
        // The search runs from the end, so when several entries share a mount point the last one
        // listed supplies the source.
        const auto top = std::find_if(mounts.rbegin(), mounts.rend(), [&](const MountEntry& m) {
            return m.mountPoint == drive;
        });
        std::string label;
        if (top != mounts.rend() && !top->source.empty()) {
            // The source is passed through resolve before the lookup; a drive whose resolved
            // source has no link keeps an empty label.
            const auto link = labelLinks.find(resolve(top->source));
            if (link != labelLinks.end()) label = link->second;
        }
        labelled.push_back(LabelledDrive{std::move(drive), std::move(label)});
    }
    return labelled;
}

std::string DriveCaption(const LabelledDrive& drive) {
    if (drive.label.empty()) return drive.mountPoint;
    return drive.mountPoint + " [" + drive.label + "]";
}

std::vector<LabelledDrive> VolumeSource::LabelledDrives() {
    std::vector<LabelledDrive> labelled;
    // Here every drive gets an empty label; MountInfoVolumes overrides this to read labels.
    for (std::string& drive : Drives()) labelled.push_back(LabelledDrive{std::move(drive), {}});
    return labelled;
}

std::vector<std::string> MountInfoVolumes::Drives() {
    return DrivesFromMounts(ParseMountInfo(ReadWholeFile(mountInfoPath_)));
}

std::vector<LabelledDrive> MountInfoVolumes::LabelledDrives() {
    const std::vector<MountEntry> mounts = ParseMountInfo(ReadWholeFile(mountInfoPath_));
    return LabelDrives(mounts, ReadDiskLinks(deviceDirectory_ + "/disk/by-label"),
                       [this](const std::string& source) {
                           return ResolveDeviceSource(source, deviceDirectory_);
                       });
}

std::unique_ptr<VolumeSource> MakeMountInfoVolumes() {
    return std::make_unique<MountInfoVolumes>();
}

std::string DriveDirectories::CurrentDirectoryOf(const std::vector<std::string>& drives,
                                                 const std::string& drive) const {
    // A directory counts for the drive only while it still lies on it: mounts come and go
    // between two looks at the drive list.
    if (const auto visited = visited_.find(drive);
        visited != visited_.end() && DriveOf(drives, visited->second) == drive) {
        return visited->second;
    }
    if (DriveOf(drives, startDirectory_) == drive) return startDirectory_;
    return drive;
}

void DriveDirectories::Visit(const std::vector<std::string>& drives, const std::string& directory) {
    std::string drive = DriveOf(drives, directory);
    // A directory on no known drive is not remembered.
    if (drive.empty()) return;
    visited_[std::move(drive)] = directory;
}

}  // namespace nametables
