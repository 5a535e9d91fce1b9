#include "framework/Window.h"

#include "framework/Application.h"
#include "framework/MenuBar.h"
#include "framework/private/WindowWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace framework {

namespace {

std::vector<std::shared_ptr<Window>>& registry()
{
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}

} // namespace

namespace detail {

WindowWidget::WindowWidget(Window* owner)
    : owner_(owner)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCentralWidget(new QWidget(this));
    centralWidget()->setAutoFillBackground(true);
}

bool WindowWidget::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QMainWindow::event(event);
    constexpr auto kFrame = std::chrono::milliseconds(16);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < kFrame) {
        // Qt asks once and then waits until it is answered; the answer comes
        // when the frame is over.
        if (!drawDeferred_) {
            drawDeferred_ = true;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(lastDrawn_ + kFrame - now);
            QTimer::singleShot(wait, Qt::PreciseTimer, this, [this] {
                drawDeferred_ = false;
                QEvent request(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(this, &request);
            });
        }
        return true;
    }
    lastDrawn_ = now;
    return QMainWindow::event(event);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The framework decides: the window's CancelClose may keep it open, and
    // closing releases the framework window, which deletes this widget later.
    event->ignore();
    if (owner_)
        owner_->closeRequestedByUser();
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!owner_ || !centralWidget() || owner_->applyingGeometry_)
        return;
    const QSize size = centralWidget()->size();
    if (size.width() != owner_->width_ || size.height() != owner_->height_) {
        owner_->width_ = size.width();
        owner_->height_ = size.height();
        if (owner_->open_)
            owner_->Event_Resized();
    }
}

} // namespace detail

Window::Window()
    : widget_(new detail::WindowWidget(this))
{
}

Window::~Window()
{
    if (widget_) {
        widget_->detach();
        widget_->hide();
        widget_->deleteLater();
    }
}

std::vector<std::shared_ptr<Window>> Window::openWindows()
{
    return registry();
}

QWidget* Window::hostWidget() const
{
    return widget_ ? widget_->content() : nullptr;
}

void Window::construct()
{
    Layout();
    installMenuBar();
    applyGeometry();
    CreateControls();
    openControls();
    if (designedVisible_)
        open();
}

void Window::open()
{
    if (open_ || closed_)
        return;
    open_ = true;
    registry().push_back(shared_from_this());
    Event_Open();
    // Open may have closed the window again.
    if (open_ && !closed_)
        Show();
}

void Window::Show()
{
    if (closed_)
        return;
    if (!open_) {
        open();
        return;
    }
    if (!widget_)
        return;
    applyGeometry();
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    shownOnce_ = true;
}

void Window::Hide()
{
    if (widget_)
        widget_->hide();
}

bool Window::Close()
{
    return closeFor(false);
}

bool Window::closeRequestedByUser()
{
    return closeFor(false);
}

bool Window::closeFor(bool appQuitting, bool alreadyAsked)
{
    if (closing_ || closed_)
        return closed_;
    if (!open_) {
        // Never opened (designed invisible and never shown): nothing to ask.
        closed_ = true;
        closeControls();
        return true;
    }
    if (!alreadyAsked && Event_CancelClose(appQuitting))
        return false;
    // Keep this object alive until the end, even after the registry let go.
    auto self = shared_from_this();
    closing_ = true;
    Event_Close();
    closeControls();
    open_ = false;
    closed_ = true;
    auto& windows = registry();
    windows.erase(std::remove(windows.begin(), windows.end(), self), windows.end());
    if (widget_) {
        widget_->detach();
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    closing_ = false;
    if (windows.empty())
        Application::lastWindowClosed();
    return true;
}

void Window::Refresh()
{
    if (widget_)
        widget_->update();
}

void Window::setTitle(const std::string& title)
{
    title_ = title;
    if (widget_)
        widget_->setWindowTitle(QString::fromStdString(title));
}

int Window::Left() const
{
    return widget_ && shownOnce_ ? widget_->geometry().x() : std::max(left_, 0);
}

int Window::Top() const
{
    if (widget_ && shownOnce_) {
        const int bar = widget_->menuWidget() ? widget_->menuWidget()->sizeHint().height() : 0;
        return widget_->geometry().y() + bar;
    }
    return std::max(top_, 0);
}

void Window::setLeft(int value) { resizeFromCode(value, top_, width_, height_); }
void Window::setTop(int value) { resizeFromCode(left_, value, width_, height_); }
void Window::setWidth(int value) { resizeFromCode(left_, top_, value, height_); }
void Window::setHeight(int value) { resizeFromCode(left_, top_, width_, value); }

void Window::setMaxHeight(int value)
{
    // Unchanged, it must not touch the geometry: a resize handler sets it.
    if (maxHeight_ == value)
        return;
    maxHeight_ = value;
    applyGeometry();
}

void Window::setBounds(int left, int top, int width, int height)
{
    resizeFromCode(left, top, width, height);
}

bool Window::Visible() const
{
    return widget_ && widget_->isVisible();
}

void Window::setVisible(bool value)
{
    if (value)
        Show();
    else
        Hide();
}

void Window::applyGeometry()
{
    if (!widget_)
        return;
    const int w = std::clamp(width_, minWidth_, maxWidth_);
    const int h = std::clamp(height_, minHeight_, maxHeight_);
    // The size is the content area's; the menu bar, which the original
    // platform keeps at the top of the screen, sits above it here.
    const int bar = widget_->menuWidget() ? widget_->menuWidget()->sizeHint().height() : 0;
    if (!resizeable_)
        widget_->setFixedSize(w, h + bar);
    else {
        widget_->setMinimumSize(minWidth_, minHeight_ + bar);
        widget_->setMaximumSize(maxWidth_, std::min(maxHeight_ + bar, 16777215));
        widget_->resize(w, h + bar);
    }
    widget_->centralWidget()->resize(w, h);
    width_ = w;
    height_ = h;
    // Left and Top place the content area, as they read back; move() would
    // place the frame instead.
    if (left_ >= 0 && top_ >= 0)
        widget_->setGeometry(left_, std::max(top_ - bar, 0), w, h + bar);
}

void Window::resizeFromCode(int left, int top, int width, int height)
{
    const int oldWidth = width_, oldHeight = height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyingGeometry_ = true;
    applyGeometry();
    applyingGeometry_ = false;
    // A size set from code is a resize too.
    if (open_ && (width_ != oldWidth || height_ != oldHeight))
        Event_Resized();
}

void Window::setMenuBar(const std::shared_ptr<MenuBar>& bar)
{
    menuBar_ = bar;
    installMenuBar();
}

bool Window::showsMenuBar() const
{
    return widget_ && widget_->menuWidget();
}

void Window::installMenuBar()
{
    if (!widget_)
        return;
    // A dialog on such a platform has no menu bar of its own; its owner's
    // items keep their enabling while it is up.
    if (frame_ != Document && !Application::hasApplicationMenuBar()) {
        if (widget_->menuWidget())
            widget_->setMenuWidget(nullptr);
        return;
    }
    auto bar = menuBar_;
    if (!bar && Application::instance())
        bar = Application::instance()->menuBar();
    if (bar)
        widget_->setMenuBar(bar->createMenuBarWidget(widget_));
}

void Window::applyWindowProperties(const PropertyTable& settings)
{
    for (const auto& [name, value] : settings) {
        if (name == "Width") width_ = propertyInt(value);
        else if (name == "Height") height_ = propertyInt(value);
        else if (name == "Left") left_ = propertyInt(value);
        else if (name == "Top") top_ = propertyInt(value);
        else if (name == "MinWidth") minWidth_ = propertyInt(value);
        else if (name == "MinHeight") minHeight_ = propertyInt(value);
        else if (name == "MaxWidth") maxWidth_ = propertyInt(value);
        else if (name == "MaxHeight") maxHeight_ = propertyInt(value);
        else if (name == "Resizeable") resizeable_ = propertyBool(value);
        else if (name == "Title") setTitle(propertyString(value));
        else if (name == "Visible") designedVisible_ = propertyBool(value);
        else if (name == "Frame") frame_ = propertyInt(value);
        else if (name == "Placement") placement_ = propertyInt(value);
        else if (name == "HasBackColor") hasBackColor_ = propertyBool(value);
        else if (name == "BackColor") backColor_ = propertyColor(value);
        else if (name == "CloseButton") closeButton_ = propertyBool(value);
        else if (name == "MinimizeButton") minimizeButton_ = propertyBool(value);
        else if (name == "MaximizeButton") maximizeButton_ = propertyBool(value);
        // Other design settings (LiveResize, Composite, MacProcID, ...) have no
        // counterpart here.
    }
    if (!widget_)
        return;
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (closeButton_) flags |= Qt::WindowCloseButtonHint;
    if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeButton_ && resizeable_) flags |= Qt::WindowMaximizeButtonHint;
    if (frame_ == MovableModal || frame_ == ModalDialog) {
        // A dialog frame keeps its title bar buttons as designed; the window
        // manager may still leave the minimise box out of a dialog.
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (closeButton_) flags |= Qt::WindowCloseButtonHint;
        if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
        widget_->setWindowModality(Qt::ApplicationModal);
    }
    widget_->setWindowFlags(flags);
    if (hasBackColor_) {
        QPalette palette = widget_->centralWidget()->palette();
        palette.setColor(QPalette::Window, QColor(backColor_.red(), backColor_.green(), backColor_.blue()));
        widget_->centralWidget()->setPalette(palette);
    }
    applyGeometry();
}

} // namespace framework
