/*
 * Hands out a text held whole in memory, with position_ as the one read mark that ReadLine and
 * ReadAll both move forward. A blank line and the end both read as empty, so loops must test
 * EndOfFile.
 */
#include "framework/TextInputStream.h"

#include "framework/Text.h"

#include <string_view>
#include <utility>

namespace framework {

TextInputStream::TextInputStream(std::string text)
    : text_(std::move(text))
{
}

std::string TextInputStream::ReadLine()
{
    if (EndOfFile())
        return {};
    const std::size_t end = text_.find_first_of("\r\n", position_);
    if (end == std::string::npos) {
        std::string line = text_.substr(position_);
        position_ = text_.size();
        return line;
    }
    std::string line = text_.substr(position_, end - position_);
    position_ = end + 1;
    // CR directly followed by LF is one line end: "a\r\nb" gives "a", then "b".
    if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n')
        ++position_;
    return line;
}

std::string TextInputStream::ReadAll()
{
    if (EndOfFile())
        return {};
    std::string rest = NormalizeLineEnds(std::string_view(text_).substr(position_));
    position_ = text_.size();
    return rest;
}

void TextInputStream::Close()
{
    text_.clear();
    position_ = 0;
}

} // namespace framework
