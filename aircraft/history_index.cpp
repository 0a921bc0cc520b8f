/*
 * Keeps a sorted cache of settled histories and a listing of the state folder made on demand. The
 * constructor loads the cache; listed() turns a name into a full name and remembers its cache
 * entry, which isSettled() then compares with the history file's present status. What
 * foundSettled() is given waits in found_ until keep() merges it into the cache, indexes that anew
 * and writes it out. The const methods change shared members without a lock, so threads must not
 * share an index.
 */
#include "history_index.h"

#include "system_file.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace aircraft {
namespace {

constexpr std::size_t hashDigits = 16;
constexpr std::string_view suffix = ".history";

std::uint64_t nameHash(const std::string& fullName)
{
    // FNV-1a, wrapping modulo 2^64. The result is part of file names on disk, so a different one
    // would leave existing histories unfound. Without the cast, a byte over 127 would be
    // sign-extended where char is signed, and change the hash.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char c : fullName)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return h;
}

// The hash a history file's name begins with; none for another file.
std::optional<std::uint64_t> hashOfName(std::string_view name)
{
    // The size is tested first so that name[hashDigits] exists. What follows that character is not
    // looked at, so other files that begin with a history's hash give the hash too.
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

namespace {

// A history's name, as historyFileName gives it, from the hash of the full name.
void appendHistoryFileName(std::string& out, std::uint64_t hash, std::uint32_t attempt)
{
    // Appends to what out holds, filling the digits from the last one back. Hash 0x1f with attempt
    // 2 gives 000000000000001f-2.history; attempt 0 gets no number.
    const std::size_t at = out.size();
    out.resize(at + hashDigits);
    for (std::size_t i = hashDigits; i-- > 0; hash >>= 4)
        out[at + i] = "0123456789abcdef"[hash & 0xF];
    if (attempt > 0)
        out += '-' + std::to_string(attempt);
    out += suffix;
}

} // namespace

HistoryName historyName(const std::string& fullName, int attempt)
{
    return {nameHash(fullName), static_cast<std::uint32_t>(attempt)};
}

std::string historyFileName(const HistoryName& name)
{
    std::string out;
    appendHistoryFileName(out, name.hash, name.attempt);
    return out;
}

std::string historyFileName(const std::string& fullName, int attempt)
{
    return historyFileName(historyName(fullName, attempt));
}

std::optional<HistoryName> historyNameOf(std::string_view name)
{
    const std::optional<std::uint64_t> hash = hashOfName(name);
    if (!hash || !name.ends_with(suffix))
        return std::nullopt;
    HistoryName parts{*hash, 0};
    if (name[hashDigits] == '-') {
        // The suffix holds no '-', so it begins after this one and the length cannot wrap below
        // zero: 000000000000001f-12.history has 27 characters, and 27 - 16 - 1 - 8 leaves 2.
        const std::string_view digits = name.substr(hashDigits + 1, name.size() - hashDigits - 1 - suffix.size());
        // Four digits at most keep attempt under 10000. Leading zeros pass here, as in -007, but
        // fail the comparison at the end, which makes -7 of them.
        if (digits.empty() || digits.size() > 4
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        for (const char c : digits)
            parts.attempt = parts.attempt * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Nothing between the parts: the name is exactly the one they make.
    if (historyFileName(parts) != name)
        return std::nullopt;
    return parts;
}

namespace {

constexpr const char* settledName = "settled";

bool byName(const SettledHistory& a, const SettledHistory& b) { return a.name < b.name; }

} // namespace

HistoryIndex::HistoryIndex()
    : state_(sys::stateFolder())
{
    sys::Handle h = 0;
    sys::FileStatus st;
    if (state_.empty()
        || sys::openOwnFile(state_ + separator + settledName, sys::OwnAccess::read, h, &st) != sys::Own::opened)
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::int64_t>(st.size, std::int64_t{1} << 26)));
    const bool read = sys::readAt(h, bytes.data(), bytes.size(), 0) == static_cast<std::int64_t>(bytes.size());
    static_cast<void>(sys::close(h));
    std::size_t at = 0;
    const std::optional<record::Body> body = read ? record::next(bytes, at) : std::nullopt;
    // The index and the binary search both need ascending names, so a list out of order is dropped
    // whole, at the cost of reading its histories again.
    if (body && record::readSettled(*body, settled_) && !std::is_sorted(settled_.begin(), settled_.end(), byName))
        settled_.clear();
    indexSettled();
}

void HistoryIndex::indexSettled() const
{
    // About one history a bucket.
    bucketBits_ = 0;
    while (bucketBits_ < 32 && (std::size_t{1} << bucketBits_) < settled_.size())
        ++bucketBits_;
    const std::size_t buckets = std::size_t{1} << bucketBits_;
    buckets_.assign(buckets + 1, 0);
    std::size_t at = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        buckets_[b] = static_cast<std::uint32_t>(at);
        // One pass is enough because settled_ is sorted. With no bits, the single bucket takes
        // everything, and a shift by 64, which is undefined, is avoided.
        while (at < settled_.size() && (bucketBits_ == 0 || settled_[at].name >> (64 - bucketBits_) == b))
            ++at;
    }
    buckets_[buckets] = static_cast<std::uint32_t>(settled_.size());
}

const std::vector<std::uint64_t>& HistoryIndex::hashes() const
{
    if (!hashes_) {
        // Set before the listing, so that an empty result counts as listed too. A hash may stand
        // here more than once, which a binary search does not mind.
        hashes_.emplace();
        if (!state_.empty())
            for (const std::string& name : sys::namesIn(state_))
                if (const auto h = hashOfName(name))
                    hashes_->push_back(*h);
        std::sort(hashes_->begin(), hashes_->end());
    }
    return *hashes_;
}

const SettledHistory* HistoryIndex::settledOf(std::uint64_t hash) const
{
    if (settled_.empty())
        return nullptr; // and perhaps not indexed
    const std::size_t b = bucketBits_ == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - bucketBits_));
    const auto first = settled_.begin() + buckets_[b];
    const auto last = settled_.begin() + buckets_[b + 1];
    const auto found = std::lower_bound(first, last, SettledHistory{hash}, byName);
    return found == last || found->name != hash ? nullptr : &*found;
}

bool HistoryIndex::isSettled(const std::string& fullName) const
{
    // The name listed() saw last has its entry at hand, null included, and is not hashed again.
    const SettledHistory* settled = fullName.empty()          ? nullptr
                                    : fullName == lastListed_ ? lastSettled_
                                                              : settledOf(nameHash(fullName));
    if (!settled)
        return false;
    if (!stateFolder_)
        stateFolder_.emplace(state_);
    historyName_.clear();
    appendHistoryFileName(historyName_, settled->name, 0);
    sys::FileStatus now;
    // One that changed stays listed until it is found settled again: its
    // status no longer matches.
    return stateFolder_->linkStatusOf(historyName_, now) && now.regular && !now.link && now.device == settled->device
           && now.file == settled->file && now.size == settled->length && now.modified == settled->modified;
}

void HistoryIndex::foundSettled(const std::string& fullName, const sys::FileStatus& status) const
{
    // Held apart from settled_, so isSettled() does not see it until keep() has run.
    found_.push_back({nameHash(fullName), status.device, status.file, status.size, status.modified});
}

void HistoryIndex::keep() const
{
    if (found_.empty())
        return;
    // The newest of each, of those still listed.
    std::vector<SettledHistory> all = std::move(found_);
    // New entries go in front and the stable sort leaves them ahead of an old one of the same
    // hash; unique keeps the first, so the new status replaces the old.
    all.insert(all.end(), settled_.begin(), settled_.end());
    std::stable_sort(all.begin(), all.end(), byName);
    all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name == b.name; }),
              all.end());
    const std::vector<std::uint64_t>& listing = hashes();
    std::erase_if(all,
                  [&](const SettledHistory& h) { return !std::binary_search(listing.begin(), listing.end(), h.name); });
    settled_ = std::move(all);
    indexSettled();
    found_.clear();
    lastListed_.clear(); // what it pointed to is gone
    lastSettled_ = nullptr;
    const std::vector<std::uint8_t> bytes = record::settled(settled_);
    sys::Handle h = 0;
    if (sys::openOwnFile(state_ + separator + settledName, sys::OwnAccess::create, h) != sys::Own::opened)
        return;
    // A shorter list written over a longer one leaves the old tail behind, which is cut off once
    // the new one is written.
    if (sys::writeAll(h, bytes, 0))
        static_cast<void>(sys::cut(h, static_cast<std::int64_t>(bytes.size())));
    static_cast<void>(sys::close(h));
}

std::optional<std::string> HistoryIndex::listed(const std::string& name, bool direct) const
{
    // With no history at all, the file's full name is not needed.
    if (settled_.empty() && hashes().empty())
        return std::nullopt;
    std::string full;
    const std::size_t end = name.find_last_of(separators);
    const std::string_view own
        = end == std::string::npos ? std::string_view(name) : std::string_view(name).substr(end + 1);
    // A last part of . or .. is no entry of the folder before it, so joining the two would give a
    // wrong full name; sys::fullName takes those.
    if (direct && !own.empty() && own != "." && own != "..") {
        // Files of one folder come in runs: its full name is asked once.
        const std::string_view folder
            = end == std::string::npos ? std::string_view(".") : std::string_view(name).substr(0, end + 1);
        // The folder keeps its trailing separator, so that /b asks for / and not for an empty
        // name. A full name that could not be told is asked for again.
        if (folder != folder_ || fullFolder_.empty()) {
            folder_ = folder;
            fullFolder_ = sys::fullName(folder_);
        }
        if (!fullFolder_.empty()) {
            full.reserve(fullFolder_.size() + 1 + own.size());
            full = fullFolder_;
            // A root's full name already ends in a separator, and a second one would change the
            // hash.
            if (full.back() != separator)
                full += separator;
            full += own;
        }
    }
    if (full.empty())
        full = sys::fullName(name);
    if (full.empty())
        return full;
    // One found settled is looked at by its status; any other, by the listing.
    const std::uint64_t hash = nameHash(full);
    // Both are set together, as isSettled() goes by lastSettled_ whenever its name equals
    // lastListed_.
    lastListed_ = full;
    lastSettled_ = settledOf(hash);
    if (!lastSettled_ && !std::binary_search(hashes().begin(), hashes().end(), hash))
        return std::nullopt;
    return full;
}

} // namespace aircraft
