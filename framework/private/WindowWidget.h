#pragma once

#include <QMainWindow>

#include <chrono>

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
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Window* owner_;
    // The window is drawn at most once a frame: a program that changes its
    // texts hundreds of times a second would otherwise spend its time drawing.
    std::chrono::steady_clock::time_point lastDrawn_{};
    bool drawDeferred_ = false;
};

} // namespace framework::detail
