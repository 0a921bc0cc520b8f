#include "identity_list.h"

#include "history_index.h"

#include <algorithm>
#include <utility>

namespace aircraft {
namespace {

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

constexpr const char* listName = "identities";

// A list this many entries past what it was made with is made again.
constexpr std::uint64_t slack = 1024;

// The whole of the open file, up to a length no list of ours comes near.
bool readWhole(sys::Handle h, std::vector<std::uint8_t>& out)
{
    constexpr std::int64_t most = std::int64_t{1} << 26;
    sys::FileStatus st;
    if (!sys::status(h, st) || st.size > most)
        return false;
    out.resize(static_cast<std::size_t>(st.size));
    const std::int64_t got = sys::readAt(h, out.data(), out.size(), 0);
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

// The names a sound list gives the identity, newest first; none when the
// list is to be made again.
std::optional<std::vector<HistoryName>> soundFor(std::span<const std::uint8_t> list, std::uint64_t device,
                                                 std::uint64_t file)
{
    const std::optional<record::IdentitiesHead> head = record::identitiesHead(list);
    if (!head || record::entriesIn(list.size(), *head) > 2 * head->madeWith + slack)
        return std::nullopt;
    std::vector<HistoryName> names = record::listedFor(list, *head, device, file);
    std::reverse(names.begin(), names.end());
    return names;
}

// Whose the history is, by its first record, read from its first bytes only.
std::optional<HistoryOwner> firstOwner(sys::Handle h)
{
    constexpr std::size_t first = 4096;
    std::vector<std::uint8_t> head(first);
    const std::int64_t got = sys::readAt(h, head.data(), head.size(), 0);
    if (got <= 0)
        return std::nullopt;
    head.resize(static_cast<std::size_t>(got));
    std::size_t at = 0;
    const auto body = record::next(head, at);
    HistoryOwner owner;
    if (!body || !record::readFile(*body, owner))
        return std::nullopt;
    return owner;
}

// The list is made only in a state folder that stands and is this user's
// own, never through a link: a look at the folder makes none.
bool mayMakeIn(const std::string& folder)
{
    sys::FileStatus st;
    return sys::linkStatusOf(folder, st) && st.folder && !st.link && sys::makeOwnFolder(folder);
}

} // namespace

IdentityList::IdentityList(std::string folder)
    : folder_(std::move(folder))
{
}

std::string IdentityList::path() const { return folder_ + separator + listName; }

std::vector<std::string> IdentityList::historiesOf(std::uint64_t device, std::uint64_t file) const
{
    std::vector<std::uint8_t> list;
    sys::Handle h = 0;
    if (sys::openOwnFile(path(), sys::OwnAccess::read, h) == sys::Own::opened) {
        const bool read = readWhole(h, list);
        static_cast<void>(sys::close(h));
        if (const auto names = read ? soundFor(list, device, file) : std::nullopt)
            return namesOf(*names);
    }
    const auto of = [&](const std::vector<ListedHistory>& all) {
        std::vector<HistoryName> names;
        for (const ListedHistory& l : all)
            if (l.device == device && l.file == file)
                names.push_back(l.name);
        return namesOf(names);
    };
    // Made again under its lock, unless another program made it meanwhile;
    // where it cannot be, every history is looked at.
    if (!mayMakeIn(folder_) || sys::openOwnFile(path(), sys::OwnAccess::create, h) != sys::Own::opened)
        return of(fromFolder());
    const bool locked = sys::lockChanges(h);
    std::vector<std::string> found;
    if (const auto names = readWhole(h, list) ? soundFor(list, device, file) : std::nullopt) {
        found = namesOf(*names);
    } else {
        const std::vector<ListedHistory> all = fromFolder();
        found = of(all);
        // The entries first, then the head: a list cut short before its head
        // is sound is made again.
        const std::vector<std::uint8_t> bytes = record::identities(all);
        const std::size_t head = record::frameLength(bytes);
        const std::span<const std::uint8_t> whole(bytes);
        if (!sys::cut(h, 0) || !sys::writeAll(h, whole.subspan(head), static_cast<std::int64_t>(head))
            || !sys::syncData(h) || !sys::writeAll(h, whole.first(head), 0))
            static_cast<void>(sys::cut(h, 0));
    }
    if (locked)
        sys::unlockChanges(h);
    static_cast<void>(sys::close(h));
    return found;
}

std::vector<ListedHistory> IdentityList::fromFolder() const
{
    std::vector<ListedHistory> all;
    for (const std::string& name : sys::namesIn(folder_)) {
        const std::optional<HistoryName> parts = historyNameOf(name);
        sys::Handle h = 0;
        if (!parts || sys::openOwnFile(folder_ + separator + name, sys::OwnAccess::read, h) != sys::Own::opened)
            continue;
        const std::optional<HistoryOwner> owner = firstOwner(h);
        static_cast<void>(sys::close(h));
        if (owner)
            all.push_back({owner->device, owner->file, *parts});
    }
    return all;
}

std::vector<std::string> IdentityList::namesOf(const std::vector<HistoryName>& names) const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i])
            == names.begin() + static_cast<std::ptrdiff_t>(i))
            out.push_back(folder_ + separator + historyFileName(names[i]));
    return out;
}

void IdentityList::bringToDisk() const
{
    sys::Handle h = 0;
    if (!mayMakeIn(folder_) || sys::openOwnFile(path(), sys::OwnAccess::readWrite, h) != sys::Own::opened)
        return; // none to bring: the next look makes it
    if (!sys::syncData(h) && sys::lockChanges(h)) {
        if (!sys::cut(h, 0))
            static_cast<void>(sys::remove(path()));
        sys::unlockChanges(h);
    }
    static_cast<void>(sys::close(h));
}

IdentityList::Adding::Adding(const IdentityList& list, const ListedHistory& history, bool sync)
{
    sys::Handle h = 0;
    // Without a list there is none to add to: the next look makes it.
    if (!mayMakeIn(list.folder_) || sys::openOwnFile(list.path(), sys::OwnAccess::create, h) != sys::Own::opened)
        return;
    handle_ = h;
    locked_ = sys::lockChanges(h);
    std::vector<std::uint8_t> head(64);
    sys::FileStatus st;
    const std::int64_t got = sys::readAt(h, head.data(), head.size(), 0);
    head.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    const std::optional<record::IdentitiesHead> sound = record::identitiesHead(head);
    if (!sound || !sys::status(h, st))
        return;
    // After the last whole entry: one torn by a crash is written over.
    const auto at = static_cast<std::int64_t>(
        sound->entriesAt + record::entriesIn(static_cast<std::size_t>(st.size), *sound) * record::listedSize);
    if (!sys::writeAll(h, record::listed(history), at) || (sync && !sys::syncData(h)))
        // A list without it is never kept: one cut to nothing is made again.
        if (!sys::cut(h, 0))
            static_cast<void>(sys::remove(list.path()));
}

IdentityList::Adding::~Adding()
{
    if (!handle_)
        return;
    if (locked_)
        sys::unlockChanges(*handle_);
    static_cast<void>(sys::close(*handle_));
}

} // namespace aircraft
