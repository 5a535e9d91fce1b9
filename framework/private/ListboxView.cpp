/*
 * Passes what happens in the Qt view on to its list box: pointer moves, size changes and drops of
 * files. A drag is accepted while the list box finds at least one usable path in it, and the same
 * paths are extracted again when it is dropped. Once detached the view ignores drags and otherwise
 * behaves as a plain tree view.
 */
#include "framework/private/ListboxView.h"

#include "framework/Listbox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace framework::detail {

namespace {

// Turns Qt's flag into the number that deliverDrop gets; actions other than these three give 0.
int dropAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 3;
    default:
        return 0;
    }
}

} // namespace

ListboxView::ListboxView(Listbox* owner, QWidget* parent)
    : QTreeView(parent)
    , owner_(owner)
{
}

std::vector<std::string> ListboxView::droppedPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    // Web addresses and other URLs that are not local are left out. Cleaning removes a folder's
    // trailing slash, so "/home/a/" becomes "/home/a".
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(QDir::cleanPath(url.toLocalFile()).toStdString());
    return paths;
}

// Without an owner, or without a path the owner takes, the drag is refused.
bool ListboxView::accepts(const QMimeData* mime) const
{
    return owner_ && !owner_->acceptedPaths(droppedPaths(mime)).empty();
}

// The four drag events go straight to the handlers below and count as handled; whether the drag
// was accepted is told by the event's own flag.
bool ListboxView::event(QEvent* event)
{
    // A scroll area leaves drags aimed at itself unhandled; they come here when
    // the pointer is over a child lying on the list, such as its hint label.
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QTreeView::event(event);
    }
}

bool ListboxView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseMove && owner_) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Moves with a button held are not reported here.
        if (e->buttons() == Qt::NoButton) {
            // The event's position counts from the viewport, which begins below the header. With a
            // header of 24 pixels and no frame, y 5 becomes 29.
            const QPoint p = viewport()->mapTo(this, e->position().toPoint());
            owner_->Event_MouseMove(p.x(), p.y());
        }
    }
    // The tree view gets the event as well, for its own hover and selection work.
    return QTreeView::viewportEvent(event);
}

void ListboxView::resizeEvent(QResizeEvent* event)
{
    // The base class deals with the new size first, and then the list box's columns are applied to
    // it.
    QTreeView::resizeEvent(event);
    if (owner_)
        owner_->applyColumns();
}

void ListboxView::dragEnterEvent(QDragEnterEvent* event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListboxView::dragMoveEvent(QDragMoveEvent* event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListboxView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void ListboxView::dropEvent(QDropEvent* event)
{
    if (!owner_) {
        event->ignore();
        return;
    }
    // The paths go over unfiltered, and the list box's answer decides whether the drag source sees
    // the drop as taken.
    if (owner_->deliverDrop(droppedPaths(event->mimeData()), dropAction(event->dropAction())))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace framework::detail
