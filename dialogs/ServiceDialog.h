#pragma once

#include "framework/Window.h"

#include <memory>
#include <string>

namespace framework {
class BevelButton;
}

// What the four small dialogs that put one request to the service share:
// a fixed-size movable modal frame that opens above the middle of the main
// screen, and a Cancel button that closes the dialog and changes nothing.
class ServiceDialog : public framework::Window {
public:
    ~ServiceDialog() override;

    std::shared_ptr<framework::BevelButton> BevelButtonCancel;

    void BevelButtonCancel_Action();

    void Event_Open() override;

protected:
    ServiceDialog(std::string title, int width, int height);

    void Layout() override;

    // Creates BevelButtonCancel; a dialog calls it at the button's place in
    // its creation order.
    void addCancelButton(int left, int top);

private:
    std::string title_;
    int width_;
    int height_;
};
