#pragma once

#include <QTreeView>

#include <string>
#include <vector>

class QMimeData;

namespace framework {
class Listbox;
}

namespace framework::detail {

// The Qt view of a list box. Pointer moves over the rows reach the list box's
// MouseMove in the list's own coordinates, and drops of files and folders go
// to the list box, which filters them by the accepted file types.
class ListboxView final : public QTreeView {
    Q_OBJECT
public:
    ListboxView(Listbox* owner, QWidget* parent);
    void detach() { owner_ = nullptr; }

    // The local files and folders a drag carries, as absolute paths, in order.
    static std::vector<std::string> droppedPaths(const QMimeData* data);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QMimeData* mime) const;

    Listbox* owner_;
};

} // namespace framework::detail
