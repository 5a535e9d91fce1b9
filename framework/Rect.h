#pragma once

namespace framework {

// A rectangle in pixels: its top-left corner and its size.
struct Rect final {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    constexpr int Right() const { return Left + Width; }
    constexpr int Bottom() const { return Top + Height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace framework
