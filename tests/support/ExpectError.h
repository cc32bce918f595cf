#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace nametables::testing {

// The Error that `action` raises, or nothing when it returns normally.
template <class Action>
std::optional<Error> RaisedError(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Checks that `action` raises Error and hands it back for the checks a test adds (nothing
// when it returned normally, which fails the test).
template <class Action>
std::optional<Error> ExpectError(Action&& action) {
    std::optional<Error> error = RaisedError(action);
    if (!error) ADD_FAILURE() << "no error";
    return error;
}

// Runs `action` and checks that it raises Error naming `path` for `reason`, its message
// reading "PATH: reason".
template <class Action>
void ExpectError(Action&& action, const std::string& path, const std::string& reason) {
    const std::optional<Error> error = RaisedError(action);
    if (!error) {
        ADD_FAILURE() << "no error for " << path;
        return;
    }
    EXPECT_EQ(error->Path(), path);
    EXPECT_EQ(error->Reason(), reason);
    EXPECT_EQ(std::string(error->what()), path + ": " + reason);
}

}  // namespace nametables::testing
