/*
 * Starts from a copy of the application's font, so whatever is not set below stays as the
 * application has it.
 */
#include "framework/private/FontSettings.h"

#include <QApplication>
#include <QFontDatabase>

#include <cmath>

namespace framework::detail {

QFont fontFor(const std::string& family, double pixels, bool bold, bool italic, bool underline)
{
    QFont font = QApplication::font();
    const QString name = QString::fromStdString(family);
    if (!name.isEmpty() && name != QLatin1String("System") && QFontDatabase::hasFamily(name))
        font.setFamily(name);
    else
        font.setStyleHint(QFont::SansSerif);
    // Rounds to the nearest whole pixel, so 12.5 gives 13; negative sizes fall back to 12 as zero
    // does.
    font.setPixelSize(pixels > 0 ? static_cast<int>(std::lround(pixels)) : 12);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace framework::detail
