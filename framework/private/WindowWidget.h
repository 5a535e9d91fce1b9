#pragma once

#include <QMainWindow>

namespace framework {
class Window;
}

namespace framework::detail {

// The Qt window behind a framework window: a main window (so that it can
// carry the menu bar) whose central widget holds the controls.
class WindowWidget final : public QMainWindow {
    Q_OBJECT
public:
    explicit WindowWidget(Window* owner);
    void detach() { owner_ = nullptr; }
    QWidget* content() const { return centralWidget(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Window* owner_;
};

} // namespace framework::detail
