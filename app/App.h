#pragma once

#include "framework/Application.h"

#include <memory>

// The application object: carries the handlers of the "Clear Queue" and
// "Login To Venmarch Plinthway" commands.
class App final : public framework::Application {
public:
    App();

    // The registered application object as an App (null before start-up).
    static std::shared_ptr<App> Instance();

    // Menu handlers; both return False.
    bool FileClearQueue_Action();
    bool FileLoginToVenmarchPlinthway_Action();

    // Empties the upload queue file through the atomic rewrite and tells the
    // user how it went; refused while an uploads window is open.
    void ClearFile();
};
