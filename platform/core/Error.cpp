#include "platform/core/Error.h"

#include <cstring>

namespace nametables {

Error::Error(std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

Error::Error(std::string path, int errnum) : Error(std::move(path), ErrorText(errnum)) {
    errnum_ = errnum;
}

std::string ErrorText(int errnum) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return text;
}

}  // namespace nametables
