/*
 * Keeps a control's settings and its Qt widget in step and turns the widget's events into the
 * control's own. Setters store their value first and touch the widget only if there is one, so
 * they also work before attachToHost, which creates the widget and applies the stored place, font,
 * visibility and enabled state. From then on an event filter hands the widget's events to
 * handleWidgetEvent, whose result decides whether the widget still sees them. closeControl cuts
 * that path and lets go of the widget.
 */
#include "framework/RectControl.h"

#include "framework/ControlHost.h"
#include "framework/private/RectControlEventFilter.h"
#include "framework/private/WidgetHandle.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace framework {

namespace detail {

RectControlEventFilter::RectControlEventFilter(RectControl* control, QObject* parent)
    : QObject(parent)
    , control_(control)
{
}

bool RectControlEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The result goes straight back to Qt: true ends the event here, false lets the widget handle
    // it as usual.
    if (control_ && watched == control_->widget())
        return control_->handleWidgetEvent(event);
    return QObject::eventFilter(watched, event);
}

} // namespace detail

namespace {

// Rounds to the nearest pixel rather than cutting off: (3.6, 7.2) becomes (4, 7).
QPoint localPoint(const QPointF& p)
{
    return p.toPoint();
}

Qt::CursorShape cursorShape(MouseCursor cursor)
{
    switch (cursor) {
    case MouseCursor::FingerPointer:
        return Qt::PointingHandCursor;
    case MouseCursor::IBeam:
        return Qt::IBeamCursor;
    case MouseCursor::Wait:
        return Qt::WaitCursor;
    case MouseCursor::Arrow:
    case MouseCursor::Standard:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

std::string keyText(int qtKey, const std::string& text)
{
    // The keys listed here get a fixed code whatever text Qt supplies, so Return and the keypad's
    // Enter stay distinguishable. Other keys pass their text through, which may be empty, as for a
    // lone Shift.
    switch (qtKey) {
    case Qt::Key_Return:
        return "\r";
    case Qt::Key_Enter:
        return "\x03";
    case Qt::Key_Backspace:
        return "\b";
    case Qt::Key_Delete:
        return "\x7f";
    case Qt::Key_Tab:
        return "\t";
    case Qt::Key_Escape:
        return "\x1b";
    case Qt::Key_Left:
        return "\x1c";
    case Qt::Key_Right:
        return "\x1d";
    case Qt::Key_Up:
        return "\x1e";
    case Qt::Key_Down:
        return "\x1f";
    default:
        return text;
    }
}

RectControl::RectControl()
    : widget_(std::make_unique<detail::WidgetHandle>())
{
}

RectControl::~RectControl()
{
    // The widget belongs to its window; a control released before its window
    // takes its widget along.
    if (QWidget* w = widget_->widget.data())
        w->deleteLater();
}

QWidget* RectControl::widget() const
{
    return widget_->widget.data();
}

void RectControl::attachToHost(ControlHost& host)
{
    QWidget* w = createWidget(host.hostWidget());
    // Stored before the calls below, because placeWidget and applyFont reach the widget through
    // widget().
    widget_->widget = w;
    if (!w)
        return;
    // Being a child of the widget, the filter is deleted along with it, and closeControl can find
    // it among the widget's children.
    auto* filter = new detail::RectControlEventFilter(this, w);
    w->installEventFilter(filter);
    // Without tracking, Qt sends move events only while a button is held, and Event_MouseMove
    // would not be reached.
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_Hover, true);
    placeWidget();
    applyFont();
    w->setVisible(visible_);
    w->setEnabled(enabled_);
}

bool RectControl::isGone() const
{
    return Control::isGone() || widget_->widget.isNull();
}

void RectControl::closeControl()
{
    if (QWidget* w = widget_->widget.data()) {
        // Events must not reach a control whose window is going away.
        for (auto* filter : w->findChildren<detail::RectControlEventFilter*>(Qt::FindDirectChildrenOnly))
            filter->detach();
    }
    // With the handle empty, setters only store their values, isGone() is true, and the destructor
    // leaves the widget to its window.
    widget_->widget = nullptr;
    Control::closeControl();
}

void RectControl::placeWidget()
{
    QWidget* w = widget();
    if (!w)
        return;
    // Left and Top stay in the host's terms also for a widget that "Parent"
    // moved into another control.
    QPoint origin(0, 0);
    QWidget* hostWidget = host() ? host()->hostWidget() : nullptr;
    QWidget* parent = w->parentWidget();
    // mapTo needs an ancestor of the widget as its target, hence the isAncestorOf test. With the
    // parent at (20, 30) in the host, a Left of 50 and a Top of 70 place the widget at (30, 40)
    // inside that parent.
    if (hostWidget && parent && parent != hostWidget && hostWidget->isAncestorOf(parent))
        origin = parent->mapTo(hostWidget, QPoint(0, 0));
    // A negative size is kept in the field as set but shown as 0.
    w->setGeometry(left_ - origin.x(), top_ - origin.y(), width_ < 0 ? 0 : width_, height_ < 0 ? 0 : height_);
}

void RectControl::setLeft(int value) { left_ = value; placeWidget(); }
void RectControl::setTop(int value) { top_ = value; placeWidget(); }
void RectControl::setWidth(int value) { width_ = value; placeWidget(); }
void RectControl::setHeight(int value) { height_ = value; placeWidget(); }

void RectControl::setBounds(int left, int top, int width, int height)
{
    // Sets the fields directly so that the widget is placed once, not once per value.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    placeWidget();
}

void RectControl::setVisible(bool value)
{
    visible_ = value;
    if (QWidget* w = widget())
        w->setVisible(value);
}

void RectControl::setEnabled(bool value)
{
    enabled_ = value;
    if (QWidget* w = widget())
        w->setEnabled(value);
}

void RectControl::setHelpTag(const std::string& text)
{
    helpTag_ = text;
    if (QWidget* w = widget())
        w->setToolTip(QString::fromStdString(text).toHtmlEscaped());
}

// Each of these setters rebuilds the whole font from the stored fields. applyFont is virtual, so
// an override is told of every such change.
void RectControl::setTextFont(const std::string& family) { textFont_ = family; applyFont(); }
void RectControl::setTextSize(double pixels) { textSize_ = pixels; applyFont(); }
void RectControl::setBold(bool value) { bold_ = value; applyFont(); }
void RectControl::setItalic(bool value) { italic_ = value; applyFont(); }
void RectControl::setUnderline(bool value) { underline_ = value; applyFont(); }

QFont RectControl::currentFont() const
{
    QFont font = QApplication::font();
    const QString family = QString::fromStdString(textFont_);
    // "System", an empty name or a family that is not installed keeps the application's family and
    // only adds a sans-serif hint. Sizes are rounded to whole pixels further down, so 12.5 becomes
    // 13.
    if (!family.isEmpty() && family != QLatin1String("System") && QFontDatabase::hasFamily(family))
        font.setFamily(family);
    else
        font.setStyleHint(QFont::SansSerif);
    // 0 means the framework's default size.
    font.setPixelSize(textSize_ > 0 ? static_cast<int>(std::lround(textSize_)) : 12);
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setUnderline(underline_);
    return font;
}

void RectControl::applyFont()
{
    if (QWidget* w = widget())
        w->setFont(currentFont());
}

void RectControl::setMouseCursor(MouseCursor cursor)
{
    cursor_ = cursor;
    if (QWidget* w = widget())
        w->setCursor(QCursor(cursorShape(cursor)));
}

void RectControl::Refresh()
{
    if (QWidget* w = widget())
        w->update();
}

void RectControl::SetFocus()
{
    if (QWidget* w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

void RectControl::reparentTo(const std::string& parentName)
{
    QWidget* w = widget();
    if (!w || !host())
        return;
    // The named control must already have its widget; otherwise the call changes nothing and the
    // present parent stays.
    auto parent = std::dynamic_pointer_cast<RectControl>(host()->control(parentName));
    if (!parent || !parent->widget())
        return;
    // Coordinates stay in the host's terms; place the widget relative to its new parent.
    const QPoint offset = parent->widget()->mapTo(host()->hostWidget(), QPoint(0, 0));
    w->setParent(parent->widget());
    w->move(left_ - offset.x(), top_ - offset.y());
    // setParent hides a widget, so the stored visibility has to be applied again.
    w->setVisible(visible_);
}

bool RectControl::applyProperty(const std::string& name, const PropertyValue& value)
{
    // A known name counts as applied even when its value has the wrong type: the reader's default
    // is then used, so a text given for "Width" sets 0 and one given for "Visible" hides the
    // control.
    if (name == "Left") setLeft(propertyInt(value));
    else if (name == "Top") setTop(propertyInt(value));
    else if (name == "Width") setWidth(propertyInt(value));
    else if (name == "Height") setHeight(propertyInt(value));
    else if (name == "Visible") setVisible(propertyBool(value));
    else if (name == "Enabled") setEnabled(propertyBool(value));
    else if (name == "HelpTag") setHelpTag(propertyString(value));
    else if (name == "TextFont") setTextFont(propertyString(value));
    else if (name == "TextSize") setTextSize(propertyDouble(value));
    else if (name == "Bold") setBold(propertyBool(value));
    else if (name == "Italic") setItalic(propertyBool(value));
    else if (name == "Underline") setUnderline(propertyBool(value));
    else if (name == "Parent") reparentTo(propertyString(value));
    else if (name == "AcceptFocus") {
        // The focus policy has no field of its own, so this setting, like "Parent", takes effect
        // only once the widget exists.
        if (QWidget* w = widget())
            w->setFocusPolicy(propertyBool(value) ? Qt::StrongFocus : Qt::NoFocus);
    } else
        return Control::applyProperty(name, value);
    return true;
}

bool RectControl::handleWidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (!forwardsMouseEvents())
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = localPoint(e->position());
        // The answer is remembered for the rest of the gesture: release and drag are reported only
        // if this press was handled. A handled press does not reach the widget itself.
        mouseDownHandled_ = Event_MouseDown(p.x(), p.y());
        return mouseDownHandled_;
    }
    case QEvent::MouseButtonRelease: {
        if (!forwardsMouseEvents())
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = localPoint(e->position());
        // As on the original platform, MouseUp and MouseDrag follow only a handled MouseDown.
        if (mouseDownHandled_) {
            // Cleared before the handler is called, so events that arrive while it runs find no
            // press pending.
            mouseDownHandled_ = false;
            Event_MouseUp(p.x(), p.y());
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = localPoint(e->position());
        // With a button held, a move is either a drag after a handled press or is not reported at
        // all; it never counts as MouseMove. The widget receives the event in each case.
        if (e->buttons() != Qt::NoButton) {
            if (mouseDownHandled_)
                Event_MouseDrag(p.x(), p.y());
        } else {
            Event_MouseMove(p.x(), p.y());
        }
        return false;
    }
    case QEvent::Enter: {
        auto* e = static_cast<QEnterEvent*>(event);
        const QPoint p = localPoint(e->position());
        Event_MouseEnter(p.x(), p.y());
        return false;
    }
    case QEvent::Leave: {
        // A leave event carries no position, so (-1, -1) is passed instead.
        Event_MouseExit(-1, -1);
        return false;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const QPoint p = localPoint(e->position());
        // One notch is one unit, positive when scrolling down, as the platform reports it.
        const int dx = -e->angleDelta().x() / 120;
        // Qt counts 120 per notch and positive away from the user, so the sign is flipped: an
        // angle delta of -240 gives a dy of 2.
        const int dy = -e->angleDelta().y() / 120;
        return Event_MouseWheel(p.x(), p.y(), dx, dy);
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // A handled key stops here and the widget does not act on it; an unhandled one goes on to
        // the widget.
        return Event_KeyDown(keyText(e->key(), e->text().toStdString()));
    }
    case QEvent::FocusIn:
        // Focus changes are only reported; returning false lets the widget update its own focus
        // state.
        Event_GotFocus();
        return false;
    case QEvent::FocusOut:
        Event_LostFocus();
        return false;
    default:
        return false;
    }
}

} // namespace framework
