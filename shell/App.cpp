#include "shell/App.h"

App::App() = default;

std::shared_ptr<App> App::Instance()
{
    return std::dynamic_pointer_cast<App>(framework::Application::instance());
}

bool App::FileClearQueue_Action()
{
    ClearFile();
    return false;
}

bool App::FileLoginToVenmarchPlinthway_Action()
{
    return false;
}

void App::ClearFile()
{
}
