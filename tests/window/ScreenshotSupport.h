// What the screenshot programs share: Qt's offscreen platform unless another is chosen, and
// an application whose error reports end the program, with "/" the only drive.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Volumes.h"
#include "platform/qt/Application.h"

namespace nametables::testing {

// Before the application is made.
inline void ChooseOffscreenUnlessSet() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

inline void PrepareScreenshot(TApplication& application) {
    application.Initialize();
    application.SetErrorReport([](const std::string& message) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        std::exit(1);
    });
    application.SetVolumeFactory(
        [] { return std::make_unique<FixedVolumes>(std::vector<std::string>{"/"}); });
}

}  // namespace nametables::testing
