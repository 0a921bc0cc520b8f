/*
 * Copies long texts and enlarges the buffer for OutputText's inline appends.
 */
#include "output_text.h"

namespace cli {

char* copyLongText(char* to, std::string_view s)
{
    std::memcpy(to, s.data(), s.size());
    return to + s.size();
}

void OutputText::grow(std::size_t n)
{
    // Taken before the resize, which may move the bytes end_ points into.
    const std::size_t written = size();
    bytes_.resize(std::max(2 * bytes_.size(), written + n));
    end_ = bytes_.data() + written;
    limit_ = bytes_.data() + bytes_.size();
}

} // namespace cli
