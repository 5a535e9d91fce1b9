#pragma once

#include "framework/Properties.h"
#include "framework/private/FontSettings.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>

namespace framework::detail {

// What a Graphics draws on and with: an outside painter (a paint event) or a
// picture's image, and the current drawing settings.
struct GraphicsState {
    QPainter* painter = nullptr;
    QImage* image = nullptr;
    int width = 0;
    int height = 0;

    Color foreColor = Color::fromRgb(0x000000);
    Color eraseColor = Color::fromRgb(0xFFFFFF);
    int penWidth = 1;
    std::string textFont = "System";
    double textSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont font() const { return fontFor(textFont, textSize, bold, italic, underline); }
    QColor color() const { return QColor(foreColor.red(), foreColor.green(), foreColor.blue()); }

    // Runs `draw` with a painter set up for this context; the outside
    // painter's own state is left as it was.
    template <class F>
    void paint(F&& draw)
    {
        if (painter) {
            painter->save();
            draw(*painter);
            painter->restore();
            return;
        }
        if (!image || image->isNull())
            return;
        QPainter p(image);
        draw(p);
    }
};

} // namespace framework::detail
