/*
 * Turns Qt's screens into plain geometry snapshots. At fills a Screen from the chosen QScreen, or
 * from fixed sizes when Qt offers none, then lets the Seams sizes override the main screen, so
 * they win over both sources. Nothing is cached: each call asks Qt again.
 */
#include "framework/Screen.h"

#include "framework/Seams.h"

#include <QGuiApplication>
#include <QScreen>

namespace framework {

namespace {

// Without a display (no application object yet) the program still places its
// windows sensibly.
constexpr int fallbackWidth = 1024;
constexpr int fallbackHeight = 768;

} // namespace

int Screen::Count()
{
    // The cast also fails on a null instance, so this covers both no application and one without a
    // GUI.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1;
    const auto count = QGuiApplication::screens().size();
    return count > 0 ? static_cast<int>(count) : 1;
}

Screen Screen::At(int index)
{
    Screen screen;
    QScreen* qscreen = nullptr;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto screens = QGuiApplication::screens();
        qscreen = index > 0 && index < screens.size() ? screens.at(index) : QGuiApplication::primaryScreen();
    }
    if (qscreen) {
        const QRect full = qscreen->geometry();
        const QRect available = qscreen->availableGeometry();
        screen.left_ = full.left();
        screen.top_ = full.top();
        screen.width_ = full.width();
        screen.height_ = full.height();
        screen.availableLeft_ = available.left();
        screen.availableTop_ = available.top();
        screen.availableWidth_ = available.width();
        screen.availableHeight_ = available.height();
    } else {
        screen.width_ = screen.availableWidth_ = fallbackWidth;
        screen.height_ = screen.availableHeight_ = fallbackHeight;
    }

    const auto& seams = Seams::instance();
    // Matches the indexes that got the primary screen above: with two screens, -1, 0 and 2 are the
    // main one.
    const bool mainScreen = index <= 0 || index >= Count();
    if (mainScreen && (seams.screenWidth || seams.screenHeight)) {
        screen.left_ = screen.top_ = screen.availableLeft_ = screen.availableTop_ = 0;
        if (seams.screenWidth)
            screen.width_ = *seams.screenWidth;
        if (seams.screenHeight)
            screen.height_ = *seams.screenHeight;
        // With only screenWidth set, the height stays the full one and the available height is
        // raised to it.
        screen.availableWidth_ = screen.width_;
        screen.availableHeight_ = screen.height_;
    }
    return screen;
}

} // namespace framework
