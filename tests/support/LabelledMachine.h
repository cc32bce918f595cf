// A machine's mount table and its by-label links, laid out in a temporary directory for the
// drive list to read.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "TempDir.h"

namespace nametables::testing {

// A device directory with the by-label links udev would make, and a mount table. Its devices
// are FIFOs: a drive list that opened one would hang there instead of passing.
class LabelledMachine {
public:
    LabelledMachine() { dir_.MakeDir("dev/disk/by-label"); }

    // A device "dev/NAME".
    std::string Device(const std::string& name) {
        const std::string path = dir_ / ("dev/" + name);
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + path);
        return path;
    }
    // A link named as udev names it (escapes as written), to `target` as written.
    void LabelLink(const std::string& name, const std::string& target) {
        Link("dev/disk/by-label/" + name, target);
    }
    void Directory(const std::string& name) { dir_.MakeDir(name); }
    void Link(const std::string& name, const std::string& target) {
        const std::string link = dir_ / name;
        if (::symlink(target.c_str(), link.c_str()) != 0)
            throw std::runtime_error("cannot make " + link);
    }
    // A line of the mount table; the mount point is written with the kernel's escapes.
    void Mount(const std::string& source, const std::string& escapedMountPoint,
               const std::string& fsType = "ext4", const std::string& root = "/") {
        mountInfo_ += std::to_string(30 + lines_++) + " 1 8:1 " + root + " " + escapedMountPoint +
                      " rw,relatime shared:1 - " + fsType + " " + source + " rw\n";
    }

    // Where the mount table is written (as it stands) and the device directory.
    std::string MountInfo() const { return dir_.Write("mountinfo", mountInfo_); }
    std::string DeviceDirectory() const { return dir_ / "dev"; }
    std::string Path(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
    std::string mountInfo_;
    int lines_ = 0;
};

}  // namespace nametables::testing
