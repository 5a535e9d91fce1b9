#pragma once

#include <QPointer>
#include <QWidget>

namespace framework::detail {

// A guarded reference to a control's widget: null once Qt deleted it with its window.
struct WidgetHandle {
    QPointer<QWidget> widget;
};

} // namespace framework::detail
