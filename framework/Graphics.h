#pragma once

#include "framework/Properties.h"

#include <memory>
#include <string>

class QPainter;
class QImage;

namespace framework {

class Picture;

namespace detail {
struct GraphicsState;
}

// A drawing context: what a Paint or cell-paint event hands its handler, and
// what a picture draws into. Coordinates are in pixels from the context's
// top-left corner. Text is drawn with its baseline at the given y, as the
// original platform does, in ForeColor and the current text settings (sizes in
// pixels; the family falls back to the platform's sans-serif when missing).
// A context of a paint event is valid only while its handler runs.
class Graphics final {
public:
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    int Width() const;
    int Height() const;

    Color ForeColor() const;
    void setForeColor(Color color);
    // Line thickness for DrawLine and DrawRect (at least 1).
    int PenWidth() const;
    void setPenWidth(int pixels);

    const std::string& TextFont() const;
    void setTextFont(const std::string& family);
    // In pixels; 0 is the framework's default size.
    double TextSize() const;
    void setTextSize(double pixels);
    bool Bold() const;
    void setBold(bool value);
    bool Italic() const;
    void setItalic(bool value);
    bool Underline() const;
    void setUnderline(bool value);

    void DrawLine(int x1, int y1, int x2, int y2);
    // The outline of the rectangle, inside its bounds.
    void DrawRect(int x, int y, int width, int height);
    void FillRect(int x, int y, int width, int height);
    void DrawOval(int x, int y, int width, int height);
    void FillOval(int x, int y, int width, int height);
    // Makes the area transparent in a picture; on screen it erases the area to
    // the control's background.
    void ClearRect(int x, int y, int width, int height);

    // Draws `text` with its first baseline at y. With a wrap width above 0 the
    // text breaks at spaces (or inside a word longer than the width) into
    // lines no wider than that, each one TextHeight below the previous.
    void DrawString(const std::string& text, int x, int y, int wrapWidth = 0);
    int StringWidth(const std::string& text) const;
    // The height `text` takes when drawn with that wrap width (0: one line per
    // line break of the text).
    int StringHeight(const std::string& text, int wrapWidth = 0) const;
    // Distance from the top of a line to its baseline.
    int TextAscent() const;
    // Distance from one baseline to the next.
    int TextHeight() const;

    // Draws the picture (with its mask, if it has one) at its own size. A null
    // picture draws nothing.
    void DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y);
    // Draws the part sx, sy, sw, sh of the picture scaled into x, y, w, h.
    void DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y, int w, int h,
                     int sx, int sy, int sw, int sh);

    // For the layer's own use: a context drawing through `painter` (which the
    // caller keeps alive while the context is used) over an area of the given
    // size, or one drawing into `image`.
    Graphics(QPainter* painter, int width, int height);
    explicit Graphics(QImage* image);
    // The colour ClearRect uses on screen (a painter context only).
    void setEraseColor(Color color);
    // Starts the text settings from a control's font.
    void setTextSettings(const std::string& family, double pixels, bool bold, bool italic, bool underline);

private:
    std::unique_ptr<detail::GraphicsState> d_;
};

} // namespace framework
