#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Error.h"

namespace nametables::testing {

// Runs `action` and checks that it raises Error naming `path` for `reason`, its message
// reading "PATH: reason".
template <class Action>
void ExpectError(Action&& action, const std::string& path, const std::string& reason) {
    try {
        action();
        ADD_FAILURE() << "no error for " << path;
    } catch (const Error& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Reason(), reason);
        EXPECT_EQ(std::string(error.what()), path + ": " + reason);
    }
}

}  // namespace nametables::testing
