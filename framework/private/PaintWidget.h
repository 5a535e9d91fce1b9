#pragma once

#include <QWidget>

#include <functional>

class QPainter;
class QRegion;

namespace framework::detail {

// A widget whose drawing is done by its control: paintEvent hands a painter
// and the region to redraw to the callback.
class PaintWidget final : public QWidget {
    Q_OBJECT
public:
    using PaintFunction = std::function<void(QPainter&, const QRegion&)>;

    explicit PaintWidget(QWidget* parent);
    void setPaintFunction(PaintFunction function) { paint_ = std::move(function); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintFunction paint_;
};

} // namespace framework::detail
