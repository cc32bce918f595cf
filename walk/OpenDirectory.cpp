/*
 * Ties a descriptor to a walk's shared counter: construction counts it open, and destruction
 * closes it and counts it down.
 */
#include "walk/OpenDirectory.h"

#include <unistd.h>

namespace nametables {

OpenDirectory::OpenDirectory(int fd, std::shared_ptr<std::size_t> held)
    : fd_(fd), held_(std::move(held)) {
    ++*held_;
}

OpenDirectory::~OpenDirectory() {
    ::close(fd_);
    --*held_;
}

}  // namespace nametables
