#pragma once

namespace framework {

// One screen's geometry in pixels. The available area leaves out the
// desktop's panels and docks. Screen 0 is the main screen; its size follows
// Seams::screenWidth/screenHeight when a test sets them (the available area
// is then the whole screen).
class Screen final {
public:
    static int Count();
    // An index out of range gives the main screen.
    static Screen At(int index = 0);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int AvailableLeft() const { return availableLeft_; }
    int AvailableTop() const { return availableTop_; }
    int AvailableWidth() const { return availableWidth_; }
    int AvailableHeight() const { return availableHeight_; }

private:
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int availableLeft_ = 0;
    int availableTop_ = 0;
    int availableWidth_ = 0;
    int availableHeight_ = 0;
};

} // namespace framework
