#pragma once

#include <stdexcept>
#include <string>

namespace nametables {

// The one exception type of the program. Its message names the file and the reason,
// as "PATH: reason", so every report (message box, standard error) reads the same.
class Error : public std::runtime_error {
public:
    Error(std::string path, std::string reason);

    // The reason is strerror(errnum).
    Error(std::string path, int errnum);

    const std::string& Path() const noexcept { return path_; }
    const std::string& Reason() const noexcept { return reason_; }
    // The system's error number when a system call failed, 0 otherwise.
    int Errnum() const noexcept { return errnum_; }

private:
    std::string path_;    // the file the error is about, as the program named it
    std::string reason_;  // why it failed, in words
    int errnum_ = 0;
};

// How a std::bad_alloc is reported, by the window and the lister alike.
inline constexpr const char* MemoryExhausted = "memory exhausted";

// strerror(errnum) without the thread-safety worries of strerror.
std::string ErrorText(int errnum);

}  // namespace nametables
