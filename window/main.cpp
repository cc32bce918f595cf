#include <exception>
#include <iostream>

#include "platform/qt/Application.h"
#include "settings/SettingsFile.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
    using namespace nametables;
    TApplication application(argc, argv);
    try {
        application.Initialize();
        TForm1Options options;
        options.settingsPath = SettingsPath(CurrentSettingsPlaceInputs());
        application.CreateForm<TForm1>(options);
        return application.Run();
    } catch (const std::exception& e) {
        application.ShowError(e.what());
        return 1;
    }
}
