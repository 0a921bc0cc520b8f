#include "history_index.h"

#include "system_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace aircraft {
namespace {

constexpr std::size_t hashDigits = 16;
constexpr std::string_view suffix = ".history";

std::uint64_t nameHash(const std::string& fullName)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char c : fullName)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return h;
}

// The hash a history file's name begins with; none for another file.
std::optional<std::uint64_t> hashOfName(const std::string& name)
{
    if (name.size() <= hashDigits || (name[hashDigits] != '.' && name[hashDigits] != '-'))
        return std::nullopt;
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < hashDigits; ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        h = h << 4 | static_cast<std::uint64_t>(digit);
    }
    return h;
}

#ifdef _WIN32
constexpr char separator = '\\';
constexpr const char* separators = "\\/:"; // and a drive's colon
#else
constexpr char separator = '/';
constexpr const char* separators = "/";
#endif

} // namespace

std::string historyFileName(const std::string& fullName, int attempt)
{
    char hex[hashDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(nameHash(fullName)));
    std::string name = hex;
    if (attempt > 0)
        name += '-' + std::to_string(attempt);
    return name + std::string(suffix);
}

bool isHistoryFileName(const std::string& name) { return hashOfName(name) && name.ends_with(suffix); }

HistoryIndex::HistoryIndex()
{
    const std::string folder = sys::stateFolder();
    if (folder.empty())
        return;
    for (const std::string& name : sys::namesIn(folder))
        if (const auto h = hashOfName(name))
            hashes_.push_back(*h);
    std::sort(hashes_.begin(), hashes_.end());
}

bool HistoryIndex::mayHave(const std::string& name, bool direct) const
{
    // With no history at all, the file's full name is not needed.
    if (hashes_.empty())
        return false;
    std::string full;
    const std::size_t end = name.find_last_of(separators);
    const std::string_view own
        = end == std::string::npos ? std::string_view(name) : std::string_view(name).substr(end + 1);
    if (direct && !own.empty() && own != "." && own != "..") {
        // Files of one folder come in runs: its full name is asked once.
        const std::string folder = end == std::string::npos ? "." : name.substr(0, end + 1);
        if (folder != folder_ || fullFolder_.empty()) {
            folder_ = folder;
            fullFolder_ = sys::fullName(folder);
        }
        if (!fullFolder_.empty())
            full = fullFolder_ + (fullFolder_.back() == separator ? "" : std::string(1, separator)) + std::string(own);
    }
    if (full.empty())
        full = sys::fullName(name);
    return full.empty() || std::binary_search(hashes_.begin(), hashes_.end(), nameHash(full));
}

} // namespace aircraft
