/*
 * Turns the stored title and size into the window's frame in Layout, and positions the dialog in
 * Event_Open. The Cancel button appears once a derived class calls addCancelButton, which connects
 * it to Close.
 */
#include "dialogs/ServiceDialog.h"

#include "dialogs/DialogForm.h"
#include "framework/BevelButton.h"

#include <utility>

ServiceDialog::ServiceDialog(std::string title, int width, int height)
    : title_(std::move(title)), width_(width), height_(height)
{
}

ServiceDialog::~ServiceDialog() = default;

void ServiceDialog::Layout()
{
    applyWindowProperties(dialogs::dialogWindow(title_, width_, height_));
}

void ServiceDialog::addCancelButton(int left, int top)
{
    // shared_from_this needs the dialog to be owned by a shared pointer already, so this cannot be
    // called from a constructor.
    const auto me = std::static_pointer_cast<ServiceDialog>(shared_from_this());
    BevelButtonCancel =
        addControl<framework::BevelButton>("BevelButtonCancel", dialogs::bevelButton(left, top, 81, 22, "Cancel"));
    BevelButtonCancel->Action.connect(framework::bindWeak(me, &ServiceDialog::BevelButtonCancel_Action));
}

void ServiceDialog::Event_Open()
{
    dialogs::placeAboveCentre(*this);
}

void ServiceDialog::BevelButtonCancel_Action()
{
    Close();
}
