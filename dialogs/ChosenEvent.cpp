/*
 * Reads the event menu's state as one of three answers; the row count comes first, so an empty
 * menu gives NoEvents rather than NoSelection.
 */
#include "dialogs/ChosenEvent.h"

#include "framework/PopupMenu.h"
#include "mainwindow/WindowUpload.h"

ChosenEvent ChosenEvent::in(const WindowUpload& window)
{
    const auto& events = *window.PopupMenuEvents;
    if (events.ListCount() == 0)
        return {Kind::NoEvents, 0};
    if (events.ListIndex() < 0)
        return {Kind::NoSelection, 0};
    return {Kind::Chosen, events.RowTag(events.ListIndex()).toInt()};
}
