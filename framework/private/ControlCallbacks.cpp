/*
 * Stateless helpers for widget code: one looks a setting name up in a fixed table, two rewrite
 * text before Qt draws it, and one recolours part of a palette.
 */
#include "framework/private/ControlCallbacks.h"

#include <QColor>
#include <QString>

#include <array>

namespace framework::detail {

bool isDesignOnlySetting(std::string_view name)
{
    // The stated size must equal the number of names: a larger one would leave empty entries,
    // which would match an empty setting name.
    static constexpr std::array<std::string_view, 22> names = {
        "LockLeft", "LockTop", "LockRight", "LockBottom", "TabIndex", "TabStop", "TabPanelIndex",
        "AutoDeactivate", "UseFocusRing", "AcceptTabs", "TextUnit", "DataSource", "DataField",
        "InitialParent", "Index", "Scope", "Super", "ControlOrder", "EraseBackground", "DoubleBuffer",
        "Composite", "AutomaticallyCheckSpelling",
    };
    for (auto candidate : names)
        if (candidate == name)
            return true;
    return false;
}

QString literalCaption(const std::string& caption)
{
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

QString displayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // Pairs go before lone CRs; the other way round, "a\r\nb" would become "a\n\nb" and show an
    // extra blank line.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void setUsableTextColor(QPalette& palette, QPalette::ColorRole role, Color color)
{
    const QColor qcolor(color.red(), color.green(), color.blue());
    palette.setColor(QPalette::Active, role, qcolor);
    palette.setColor(QPalette::Inactive, role, qcolor);
}

} // namespace framework::detail
