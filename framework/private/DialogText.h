#pragma once

#include <QString>

#include <string>

namespace framework {

// A caption for a Qt button: "&" shows as itself instead of marking a shortcut.
inline QString buttonCaption(const std::string& caption)
{
    return QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace framework
