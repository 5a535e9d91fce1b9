/*
 * Draws a list box cell in two steps, background and then text, and offers each to the list box's
 * paint event before drawing it in the default way. A handler gets a Graphics whose origin is the
 * cell's corner and whose clip is the cell, and its return value tells whether the default drawing
 * is skipped. Handlers can run arbitrary code, so the owner and the row are checked again after
 * each event. Without an owner the plain Qt drawing is used.
 */
#include "framework/private/ListboxDelegate.h"

#include "framework/Graphics.h"
#include "framework/Listbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace framework::detail {

namespace {
// Pixels kept free at the left of the text and, when it is shortened, at the right.
constexpr int kTextMargin = 3;
}

ListboxDelegate::ListboxDelegate(Listbox* owner, QObject* parent)
    : QStyledItemDelegate(parent)
    , owner_(owner)
{
}

// Centres the font's height in the cell and goes down by the ascent to the baseline. With a cell
// of 20, a height of 16 and an ascent of 12 the baseline is at (20 - 16) / 2 + 12 = 14.
QPoint ListboxDelegate::textOrigin(const QFont& font, int cellHeight)
{
    const QFontMetrics metrics(font);
    return QPoint(kTextMargin, (cellHeight - metrics.height()) / 2 + metrics.ascent());
}

QSize ListboxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width stays Qt's own; the height is the list box's, the same for each of its rows.
    if (owner_)
        size.setHeight(owner_->RowHeight());
    return size;
}

void ListboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Kept to compare with owner_ after a handler has run: detach() sets the field to null, and
    // the difference shows here.
    Listbox* owner = owner_;
    if (!owner || !index.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect cell = opt.rect;
    const int row = index.row();
    const int column = index.column();
    // Applied to both Graphics objects, since the second starts anew and does not carry over what
    // the background handler set.
    const auto setUp = [&](Graphics& g) {
        g.setTextSettings(owner->TextFont(), owner->TextSize(), owner->Bold(), owner->Italic(), owner->Underline());
    };

    bool backgroundDone = false;
    {
        painter->save();
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(0, 0, cell.width(), cell.height()));
        Graphics g(painter, cell.width(), cell.height());
        setUp(g);
        backgroundDone = owner->Event_CellBackgroundPaint(g, row, column);
        painter->restore();
    }
    // The handler may have removed the row or closed the window.
    if (owner_ != owner || row >= owner->ListCount())
        return;

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    if (!backgroundDone) {
        QStyleOptionViewItem panel = opt;
        panel.text.clear();
        panel.icon = QIcon();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
    }

    const QFont font = opt.font;
    const QPoint origin = textOrigin(font, cell.height());
    const QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // The highlight's text colour fits the highlight that the style draws. If the handler painted
    // the background, a selected row keeps the normal text colour.
    const QColor textColor = opt.palette.color(group, (selected && !backgroundDone) ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->translate(cell.topLeft());
    painter->setClipRect(QRect(0, 0, cell.width(), cell.height()));
    bool textDone = false;
    {
        Graphics g(painter, cell.width(), cell.height());
        setUp(g);
        // Drops the alpha byte that rgb() carries: 0xFFFF0000 becomes 0xFF0000.
        g.setForeColor(Color::fromRgb(textColor.rgb() & 0xFFFFFF));
        textDone = owner->Event_CellTextPaint(g, row, column, origin.x(), origin.y());
    }
    // The text handler may have closed the window or removed rows too. The restore below runs in
    // either case, to match the save above.
    if (!textDone && owner_ == owner && row < owner->ListCount()) {
        QString text = QString::fromStdString(owner->Cell(row, column));
        // The pair goes first, so that "a\r\nb" becomes "a b" with one space; replacing the single
        // characters first would leave two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetrics metrics(font);
        // A cell 100 wide leaves 100 - 3 - 3 = 94 pixels; longer text ends in an ellipsis.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, cell.width() - origin.x() - kTextMargin);
        painter->setFont(font);
        painter->setPen(textColor);
        painter->drawText(origin, shown);
    }
    painter->restore();
}

} // namespace framework::detail
