/*
 * Tests a file name against a list of wildcard patterns. Name and patterns are case-folded to code
 * points, and the patterns are tried one by one until the first match.
 */
#include "framework/OpenDialogFileTypePack.h"

#include <QString>
#include <QList>
#include <QStringView>

#include <cstddef>
#include <string>

namespace framework {

namespace {

// Code points, so that "?" takes one character even outside the BMP.
std::u32string folded(QStringView text)
{
    return text.toString().toCaseFolded().toStdU32String();
}

bool wildcardMatch(const std::u32string& name, const std::u32string& pattern)
{
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::u32string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u32string::npos) {
            // Lets the last star take one more character and retries from there. For "a.b.jpg"
            // against "*.jpg" the star first takes "a", fails at "b" against "j", and ends up
            // holding "a.b".
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing, so "a*" takes "a".
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesFileTypePattern(std::string_view name, std::string_view patterns)
{
    const QString allPatterns = QString::fromUtf8(patterns.data(), static_cast<qsizetype>(patterns.size()));
    const std::u32string foldedName =
        folded(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // The pieces are views into allPatterns, which has to outlive the loop.
    for (QStringView pattern : QStringView(allPatterns).split(QLatin1Char(';'))) {
        pattern = pattern.trimmed();
        // Without the check for empty pieces, a stray ";" would match an empty name.
        if (!pattern.isEmpty() && wildcardMatch(foldedName, folded(pattern)))
            return true;
    }
    return false;
}

} // namespace framework
