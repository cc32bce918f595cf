#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nametables {

// The names udev gives block devices: the links of /dev/disk/by-uuid and /dev/disk/by-label.
// Reading them looks at links and device nodes only; no device is opened.

// A link's name with udev's "\xHH" escapes decoded ("My\x20Disk" is "My Disk"): udev writes
// so each byte a file name cannot hold (a "/", a blank, a byte that is not UTF-8).
std::string DecodeLinkName(std::string_view name);

// device -> decoded link name, for the links of `directory` ("/dev/disk/by-label"), each
// target with its links resolved ("../../sdb1" is "/dev/sdb1"). A missing directory (no
// udev) gives none.
std::map<std::string, std::string> ReadDiskLinks(const std::string& directory);

// A mount source with its links resolved ("/dev/mapper/x" is "/dev/dm-0"), so that it can be
// matched with the links' targets; the source itself when it is not a path below
// `deviceDirectory` ("server:/share", "tmpfs") or cannot be resolved. Only the device
// directory is looked at: a source elsewhere could lie on a mount that does not answer.
std::string ResolveDeviceSource(const std::string& source,
                                const std::string& deviceDirectory = "/dev");

}  // namespace nametables
