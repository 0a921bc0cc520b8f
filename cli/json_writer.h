#pragma once

// JSON as the commands print it: objects and arrays on one line or broken
// over indented lines, our own names as keys. The values are appended by
// appendJsonString (text.h), which escapes outside text, and appendInteger
// and appendNumber (number_text.h).

#include "number_text.h"
#include "output_text.h"
#include "text.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace cli {

// Where the members of an object or the items of an array break.
struct JsonLayout {
    std::string_view open; // after the opening bracket
    std::string_view between; // between two members
    std::string_view close; // before the closing bracket, after the last member
};

// All on one line: {"a": 1, "b": [2, 3]}.
inline constexpr JsonLayout oneLine = {"", ", ", ""};

// Broken over lines, a member a line, indented two blanks more than the
// line the container starts on, which is indented 2 * depth.
[[nodiscard]] consteval JsonLayout indentedAt(std::size_t depth)
{
    constexpr std::string_view breaks = ",\n                ";
    const std::size_t indent = 2 * depth;
    if (4 + indent > breaks.size())
        throw "deeper than the breaks reach";
    return {breaks.substr(1, 3 + indent), breaks.substr(0, 4 + indent), breaks.substr(1, 1 + indent)};
}

// One of our own names as a member's key, which needs no escapes. At
// once: a listing appends tens of keys a file.
inline void appendKey(OutputText& out, std::string_view name)
{
    char* at = out.room(name.size() + 4);
    *at++ = '"';
    if (!name.empty()) // an empty view may point nowhere, which memcpy is not to be given
        std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    *at++ = ' ';
    out.keep(at);
}

// One object or array as it is appended: its bracket at once, each member's
// break before it, the closing break and bracket at `close`. An empty one
// is {} or [].
class JsonContainer {
public:
    enum class Kind { object, array };

    JsonContainer(OutputText& out, Kind kind, const JsonLayout& layout)
        : out_(out)
        , layout_(layout)
        , kind_(kind)
    {
        out_.push(kind_ == Kind::object ? '{' : '[');
    }
    // The layout is held, not copied, so that the container stays small
    // enough to live in registers: it must outlive the container.
    JsonContainer(OutputText& out, Kind kind, const JsonLayout&& layout) = delete;
    JsonContainer(const JsonContainer&) = delete;
    JsonContainer& operator=(const JsonContainer&) = delete;

    // The break before the next item, whose value the caller appends.
    void next()
    {
        out_.append(first_ ? layout_.open : layout_.between);
        first_ = false;
    }
    // The break and the key before the next member's value.
    void key(std::string_view name)
    {
        next();
        appendKey(out_, name);
    }
    void close()
    {
        if (!first_)
            out_.append(layout_.close);
        out_.push(kind_ == Kind::object ? '}' : ']');
    }

private:
    OutputText& out_;
    const JsonLayout& layout_;
    Kind kind_;
    bool first_ = true;
};

} // namespace cli
