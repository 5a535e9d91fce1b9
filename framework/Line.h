#pragma once

#include "framework/Properties.h"
#include "framework/RectControl.h"

#include <string>

namespace framework {

// A straight line between two end points given in the host's coordinates.
// Its Left, Top, Width and Height design settings do not place it: the
// control covers the box around its end points and lets clicks through.
class Line final : public RectControl {
public:
    Line();
    ~Line() override;

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void setX1(int value);
    void setY1(int value);
    void setX2(int value);
    void setY2(int value);
    void setPoints(int x1, int y1, int x2, int y2);

    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);
    Color LineColor() const { return color_; }
    void setLineColor(Color color);
    // The designer's other name for the colour.
    Color BorderColor() const { return color_; }
    void setBorderColor(Color color) { setLineColor(color); }

    bool applyProperty(const std::string& name, const PropertyValue& value) override;
    void attachToHost(ControlHost& host) override;

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void place();

    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int borderWidth_ = 1;
    Color color_ = Color::fromRgb(0x000000);
};

} // namespace framework
