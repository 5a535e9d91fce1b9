/*
 * Animates a window from its present size to a new one. The running animation is a named child of
 * the window's content widget, and that name is the only record of it: runningAnimation() finds it
 * there, both for replacing it and for SmoothResizeRunning().
 */
#include "framework/SmoothResizePack.h"

#include "framework/Seams.h"
#include "framework/Window.h"

#include <QPointer>
#include <QSize>
#include <QVariantAnimation>
#include <QWidget>

namespace framework {

namespace {

constexpr double durationMilliseconds = 250.0;
constexpr const char* animationName = "framework-smooth-resize";

QVariantAnimation* runningAnimation(const Window& window)
{
    if (window.hostIsGone())
        return nullptr;
    QWidget* content = window.hostWidget();
    if (!content)
        return nullptr;
    return content->findChild<QVariantAnimation*>(QLatin1String(animationName), Qt::FindDirectChildrenOnly);
}

} // namespace

void SmoothResizePack(Window& window, int width, int height)
{
    if (window.hostIsGone() || width <= 0 || height <= 0)
        return;
    if (QVariantAnimation* earlier = runningAnimation(window)) {
        earlier->stop();
        earlier->deleteLater();
        // deleteLater() leaves the object in place until the event loop runs, so clearing the name
        // keeps runningAnimation() from finding it beside its successor.
        earlier->setObjectName(QString());
    }
    const QSize from(window.Width(), window.Height());
    const QSize to(width, height);
    const int duration = Seams::scaledMilliseconds(durationMilliseconds);
    // Nothing to animate, or no time to do it in: the size is set at once.
    if (from == to || duration <= 1) {
        window.setBounds(window.Left(), window.Top(), width, height);
        return;
    }
    // The animation lives in the window's content widget, so it goes with the window.
    auto* animation = new QVariantAnimation(window.hostWidget());
    animation->setObjectName(QLatin1String(animationName));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The callbacks may run after the window is gone, so the raw pointer is used only while this
    // weak reference can be locked. A window not owned by a shared_ptr gives an empty one, and
    // apply would then do nothing.
    std::weak_ptr<Window> weak = window.weak_from_this();
    Window* target = &window;
    auto apply = [weak, target](const QSize& size) {
        auto alive = weak.lock();
        if (!alive || target->hostIsGone())
            return;
        target->setWidth(size.width());
        target->setHeight(size.height());
    };
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [apply](const QVariant& value) { apply(value.toSize()); });
    // Qt emits this on reaching the end, not when stop() cuts the run short, so a replaced
    // animation does not jump to its old target.
    QObject::connect(animation, &QVariantAnimation::finished, animation, [apply, animation, to] {
        apply(to);
        animation->setObjectName(QString());
        animation->deleteLater();
    });
    animation->start();
}

void SmoothResizePack(const std::shared_ptr<Window>& window, int width, int height)
{
    if (window)
        SmoothResizePack(*window, width, height);
}

bool SmoothResizeRunning(const Window& window)
{
    QVariantAnimation* animation = runningAnimation(window);
    return animation && animation->state() == QAbstractAnimation::Running;
}

} // namespace framework
