#include "platform/core/FileList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/core/Text.h"

namespace nametables {

namespace {

// The pattern folded to lower case, with runs of "*" made one (they match the same).
std::string NormalizePattern(std::string_view pattern) {
    std::string normal;
    normal.reserve(pattern.size());
    for (const char c : pattern) {
        if (c == '*' && !normal.empty() && normal.back() == '*') continue;
        normal.push_back(static_cast<char>(FoldAscii(c)));
    }
    return normal;
}

bool MatchesByte(char wanted, char byte) {
    return wanted == '?' || static_cast<unsigned char>(wanted) == FoldAscii(byte);
}

// A piece of pattern without "*" against text of the same length.
bool MatchStarless(std::string_view piece, std::string_view text) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (!MatchesByte(piece[i], text[i])) return false;
    }
    return true;
}

// `pattern` starts and ends with "*". A star remembers where it stood; on a mismatch the
// star takes one more byte and matching resumes after it. Only the last star needs
// revisiting, so the work stays within pattern length times name length.
bool MatchBetweenStars(std::string_view pattern, std::string_view name) {
    constexpr std::size_t NoStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t afterStar = NoStar;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                afterStar = ++p;
                starName = n;
                continue;
            }
            if (MatchesByte(pattern[p], name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (afterStar == NoStar) return false;
        p = afterStar;
        n = ++starName;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// `pattern` is normalized. What comes before the first star and after the last one is
// anchored to the ends of the name, so a mask like "*.dat" costs four byte compares.
bool MatchPattern(std::string_view pattern, std::string_view name) {
    const std::size_t firstStar = pattern.find('*');
    if (firstStar == std::string_view::npos) {
        return pattern.size() == name.size() && MatchStarless(pattern, name);
    }
    const std::size_t lastStar = pattern.rfind('*');
    const std::string_view head = pattern.substr(0, firstStar);
    const std::string_view tail = pattern.substr(lastStar + 1);
    if (name.size() < head.size() + tail.size()) return false;
    if (!MatchStarless(head, name.substr(0, head.size()))) return false;
    if (!MatchStarless(tail, name.substr(name.size() - tail.size()))) return false;
    if (firstStar == lastStar) return true;
    return MatchBetweenStars(pattern.substr(firstStar, lastStar + 1 - firstStar),
                             name.substr(head.size(), name.size() - head.size() - tail.size()));
}

bool IsHidden(const char* name) { return name[0] == '.'; }

enum class EntryKind { RegularFile, Directory };

// Whether the entry `name`, of type `type` (a dirent's DT_ value), is of the kind wanted.
// The type from readdir settles most entries without a stat; links (followed) and file
// systems that report no type need one.
bool IsOfKind(int directoryFd, const char* name, unsigned char type, EntryKind kind) {
    switch (type) {
        case DT_REG:
            return kind == EntryKind::RegularFile;
        case DT_DIR:
            return kind == EntryKind::Directory;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat info {};
            // A dangling link or an entry gone since readdir is no file of the list.
            if (::fstatat(directoryFd, name, &info, 0) != 0) return false;
            return kind == EntryKind::RegularFile ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
        }
        default:
            return false;
    }
}

// The first bytes of a name, folded, as a number that orders like NameLess does on them.
// Bytes past the end count as 0, below any byte a name can hold.
std::uint64_t FoldedPrefix(std::string_view name) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = (key << 8) | (i < name.size() ? FoldAscii(name[i]) : 0u);
    }
    return key;
}

// Puts the names in NameLess order. A large directory costs mostly comparisons and fresh
// memory: the sort moves small entries whose prefix keys settle most comparisons without
// touching the names, and the strings are then moved into place, never copied.
void SortByName(std::vector<std::string>& names) {
    struct Entry {
        std::uint64_t prefix;
        std::size_t index;
    };
    std::vector<Entry> order;
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        order.push_back(Entry{FoldedPrefix(names[i]), i});
    std::sort(order.begin(), order.end(), [&names](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return NameLess(names[a.index], names[b.index]);
    });

    // Place i takes names[order[i].index]: follow each cycle of the permutation, marking
    // the places done by pointing them at themselves.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].index == i) continue;
        std::string held = std::move(names[i]);
        std::size_t place = i;
        while (order[place].index != i) {
            const std::size_t from = order[place].index;
            names[place] = std::move(names[from]);
            order[place].index = place;
            place = from;
        }
        names[place] = std::move(held);
        order[place].index = place;
    }
}

class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& path, bool followLink = true)
        : DirectoryReader(AT_FDCWD, path.c_str(), path, followLink) {}

    // Reads `name` relative to the directory `parentFd`, named `path` in errors.
    DirectoryReader(int parentFd, const char* name, const std::string& path, bool followLink)
        : path_(path) {
        // As opendir(3) opens, and with O_NOFOLLOW when a link must not be followed.
        const int fd = ::openat(
            parentFd, name,
            O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
        if (fd < 0) throw Error(path_, errno);
        dir_ = ::fdopendir(fd);
        if (dir_ == nullptr) {
            const int saved = errno;
            ::close(fd);
            throw Error(path_, saved);
        }
    }
    ~DirectoryReader() { ::closedir(dir_); }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    int Fd() const { return ::dirfd(dir_); }

    // A rough number of entries, from the directory's size, so that the list of names
    // grows once instead of being copied again and again. File systems report sizes of
    // a dozen to a few dozen bytes per entry (0 on some: then the list simply grows);
    // room reserved and never used costs no memory that is touched. A directory that
    // once held many more entries keeps its size, hence the cap.
    std::size_t EntryCountGuess() const {
        constexpr std::size_t BytesPerEntry = 16;
        constexpr std::size_t MostEntries = std::size_t{1} << 18;  // past it, growing is cheap
        struct stat info {};
        if (::fstat(Fd(), &info) != 0 || info.st_size <= 0) return 0;
        return std::min(static_cast<std::size_t>(info.st_size) / BytesPerEntry, MostEntries);
    }

    // The next entry, or null at the end.
    const dirent* Next() {
        errno = 0;
        const dirent* entry = ::readdir(dir_);
        if (entry == nullptr && errno != 0) throw Error(path_, errno);
        return entry;
    }

private:
    const std::string& path_;
    DIR* dir_ = nullptr;
};

// The visible entries of `directory` of the given kind whose names `accept` takes, in
// NameLess order. The name test runs first, so entries it refuses cost no stat.
template <typename Accept>
std::vector<std::string> ListEntries(const std::string& directory, EntryKind kind, Accept accept) {
    DirectoryReader reader(directory);
    const int fd = reader.Fd();
    std::vector<std::string> names;
    names.reserve(reader.EntryCountGuess());
    while (const dirent* entry = reader.Next()) {
        if (IsHidden(entry->d_name)) continue;
        const std::string_view name(entry->d_name, std::strlen(entry->d_name));
        if (accept(name) && IsOfKind(fd, entry->d_name, entry->d_type, kind)) {
            names.emplace_back(name);
        }
    }
    SortByName(names);
    return names;
}

// The level read through `reader`, which reads `directory`.
DirectoryLevel ReadLevel(DirectoryReader& reader, const std::string& directory,
                         std::string_view mask);

}  // namespace

FileMask::FileMask(std::string_view mask) {
    std::size_t pos = 0;
    while (pos <= mask.size()) {
        std::size_t end = mask.find(';', pos);
        if (end == std::string_view::npos) end = mask.size();
        std::string pattern = NormalizePattern(TrimBlanks(mask.substr(pos, end - pos)));
        pos = end + 1;
        // "x.*" also stands for "x": keep both, and again for each ".*" the stem ends in.
        while (!pattern.empty()) {
            if (std::find(patterns_.begin(), patterns_.end(), pattern) == patterns_.end()) {
                patterns_.push_back(pattern);
            }
            if (!pattern.ends_with(".*")) break;
            pattern.resize(pattern.size() - 2);
        }
    }
    // A lone "*" takes every name ("*.*" brings one); the other patterns add nothing.
    if (std::find(patterns_.begin(), patterns_.end(), "*") != patterns_.end()) patterns_ = {"*"};
}

bool FileMask::Matches(std::string_view name) const {
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const std::string& pattern) { return MatchPattern(pattern, name); });
}

bool NameLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char left = FoldAscii(a[i]);
        const unsigned char right = FoldAscii(b[i]);
        if (left != right) return left < right;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // std::string_view compares bytes as unsigned
}

std::vector<std::string> ListFiles(const std::string& directory, std::string_view mask) {
    const FileMask fileMask(mask);
    return ListEntries(directory, EntryKind::RegularFile,
                       [&](std::string_view name) { return fileMask.Matches(name); });
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
    return ListEntries(directory, EntryKind::Directory, [](std::string_view) { return true; });
}

DirectoryLevel ReadDirectoryLevel(const std::string& directory, std::string_view mask,
                                  bool followLink) {
    DirectoryReader reader(directory, followLink);
    return ReadLevel(reader, directory, mask);
}

DirectoryLevel ReadDirectoryLevel(int directoryFd, const std::string& directory,
                                  std::string_view mask) {
    // A reader of its own, so that its place in the directory is not the descriptor's.
    DirectoryReader reader(directoryFd, ".", directory, true);
    return ReadLevel(reader, directory, mask);
}

namespace {

DirectoryLevel ReadLevel(DirectoryReader& reader, const std::string& directory,
                         std::string_view mask) {
    const FileMask fileMask(mask);
    const int fd = reader.Fd();
    DirectoryLevel level;
    struct stat self {};
    if (::fstat(fd, &self) != 0) throw Error(directory, errno);
    level.device = self.st_dev;
    level.inode = self.st_ino;
    level.files.reserve(reader.EntryCountGuess());
    while (const dirent* entry = reader.Next()) {
        if (IsHidden(entry->d_name)) continue;
        const std::string_view name(entry->d_name, std::strlen(entry->d_name));
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
            type = static_cast<unsigned char>(IFTODT(info.st_mode));  // only a link needs more
        }
        if (type == DT_DIR) {
            level.subdirectories.emplace_back(name);
        } else if (fileMask.Matches(name) &&
                   IsOfKind(fd, entry->d_name, type, EntryKind::RegularFile)) {
            level.files.emplace_back(name);
        }
    }
    SortByName(level.files);
    SortByName(level.subdirectories);
    return level;
}

}  // namespace

}  // namespace nametables
