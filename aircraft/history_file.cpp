#include "history_file.h"

#include "history_index.h"
#include "shown_file_name.h"

#include <algorithm>
#include <utility>

namespace aircraft {
namespace {

#ifdef _WIN32
constexpr char separator = '\\';
constexpr const char* separators = "\\/";
#else
constexpr char separator = '/';
constexpr const char* separators = "/";
#endif

// Closes the handle when it goes.
class Opened {
public:
    Opened() = default;
    explicit Opened(sys::Handle h)
        : h_(h)
    {
    }
    ~Opened() { close(); }
    void close()
    {
        if (h_)
            sys::close(*h_);
        h_.reset();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    sys::Handle operator*() const { return *h_; }
    // Kept open past this one's end.
    sys::Handle release() { return *std::exchange(h_, std::nullopt); }

private:
    std::optional<sys::Handle> h_;
};

bool readAll(sys::Handle h, std::size_t size, std::vector<std::uint8_t>& out)
{
    out.resize(size);
    const std::int64_t got = sys::readAt(h, out.data(), out.size(), 0);
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

bool writeAll(sys::Handle h, std::span<const std::uint8_t> bytes, std::int64_t at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n
            = sys::writeAt(h, bytes.data() + done, bytes.size() - done, at + static_cast<std::int64_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file of ours at the first free name of `base`, `base-2`, ...: a
// copy set aside never takes another's name.
std::optional<std::pair<std::string, sys::Handle>> createFree(const std::string& base)
{
    constexpr int tries = 1000;
    for (int n = 1; n <= tries; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        sys::Handle h = 0;
        switch (sys::openOwnFile(name, sys::OwnAccess::createNew, h)) {
        case sys::Own::opened: return std::pair{name, h};
        case sys::Own::absent: return std::nullopt; // no folder
        case sys::Own::refused: break; // taken: the next
        }
    }
    return std::nullopt;
}

// Writes the bytes as the whole of a new file put in place of the name.
bool writeNewFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    const std::string temporary = name + ".new";
    static_cast<void>(sys::remove(temporary)); // left by a run cut short; a link goes, not its target
    {
        sys::Handle raw = 0;
        if (sys::openOwnFile(temporary, sys::OwnAccess::createNew, raw) != sys::Own::opened)
            return false;
        Opened h(raw);
        if (!writeAll(*h, bytes, 0) || !sys::syncData(*h))
            return false;
    }
    return sys::replace(temporary, name);
}

// The first record of a history, read from its first bytes only: whose it is.
std::optional<HistoryOwner> ownerOf(sys::Handle h)
{
    std::vector<std::uint8_t> head;
    if (!readAll(h, 4096, head))
        return std::nullopt;
    std::size_t at = 0;
    const auto body = record::next(head, at);
    HistoryOwner owner;
    if (!body || !record::readFile(*body, owner))
        return std::nullopt;
    return owner;
}

} // namespace

void History::attachNone(std::string program)
{
    attach({}, std::move(program));
    unavailable_ = "it was opened for reading only";
}

void History::attach(HistoryOwner owner, std::string program)
{
    owner_ = std::move(owner);
    program_ = std::move(program);
    log_ = HistoryLog();
    readAt_.reset();
    unavailable_.clear();
    unreadable_.reset();
    adoptedPath_.clear();
    fileName_.clear();
    folder_.clear();
    lastCannot_.clear();
    notices_.clear();
    damageTold_ = false;
    const std::string home = owner_.path.empty() ? std::string() : sys::stateFolder();
    if (owner_.path.empty())
        unavailable_ = "the file's full name cannot be found";
    else if (home.empty())
        unavailable_ = "there is no folder to keep it in (" + sys::lastError() + ")";
    else
        folder_ = home;
    attempt_ = 0;
    if (!folder_.empty())
        fileName_ = inFolder(historyFileName(owner_.path, attempt_));
}

std::string History::inFolder(const std::string& name) const { return folder_ + separator + name; }

const HistoryLog& History::load(bool mayRepair)
{
    for (;;) {
        unreadable_.reset();
        if (fileName_.empty())
            return log_;
        // Made by the first change recorded, not before.
        sys::Handle raw = 0;
        switch (sys::openOwnFile(fileName_, mayRepair ? sys::OwnAccess::readWrite : sys::OwnAccess::read, raw)) {
        case sys::Own::opened: break;
        case sys::Own::absent:
            log_ = HistoryLog();
            readAt_.reset();
            return log_;
        case sys::Own::refused:
            unreadable_ = quotedFileName(fileName_) + " cannot be used: " + sys::lastError();
            log_ = HistoryLog();
            readAt_.reset();
            return log_;
        }
        Opened h(raw);
        sys::FileStatus st;
        if (!sys::status(*h, st)) {
            unreadable_ = sys::lastError();
            log_ = HistoryLog();
            return log_;
        }
        if (readAt_ && st.sameFile(*readAt_) && st.size == readAt_->size)
            return log_;
        log_ = HistoryLog();
        readAt_.reset();
        if (static_cast<std::uint64_t>(st.size) > farPast) {
            const std::string size = std::to_string(st.size) + " bytes long, far past the bound of a history";
            std::optional<std::pair<std::string, sys::Handle>> aside;
            if (mayRepair && (aside = createFree(fileName_ + ".oversized"))) {
                sys::close(aside->second);
                h.close(); // Windows replaces no file that is open
                if (sys::replace(fileName_, aside->first)) {
                    notice("The history of " + quotedFileName(owner_.path) + " was " + size
                           + "; it was set aside unread in " + quotedFileName(aside->first));
                    continue;
                }
            }
            unreadable_ = "it is " + size;
            return log_;
        }
        std::vector<std::uint8_t> bytes;
        if (!readAll(*h, static_cast<std::size_t>(st.size), bytes)) {
            unreadable_ = sys::lastError();
            return log_;
        }
        HistoryLog log;
        const std::size_t sound = log.read(bytes);
        if (!log.isEmpty() && log.owner().path != owner_.path && log.owner().path != adoptedPath_) {
            // Another file's history under the same hash: the next name,
            // within reason.
            constexpr int attempts = 16;
            if (++attempt_ == attempts) {
                fileName_.clear();
                unavailable_ = "other files' histories take every name it could have";
                return log_;
            }
            fileName_ = inFolder(historyFileName(owner_.path, attempt_));
            continue;
        }
        if (sound < bytes.size()) {
            if (!mayRepair) {
                if (!std::exchange(damageTold_, true))
                    notice("The history of " + quotedFileName(owner_.path) + " is damaged; what could be read is used");
            } else if (const std::string aside = setAside(bytes);
                       !aside.empty() && sys::cut(*h, static_cast<std::int64_t>(sound)) && sys::syncData(*h)) {
                notice("The history of " + quotedFileName(owner_.path)
                       + " was damaged; what could be read is kept and the rest was set aside in "
                       + quotedFileName(aside));
            } else {
                cannotRecord("its history is damaged and cannot be set aside (" + sys::lastError() + ")");
                fileName_.clear();
                log_ = std::move(log);
                return log_;
            }
        }
        log_ = std::move(log);
        // Kept as read only when nothing was appended since the bytes were
        // read: another of our programs may have added a record meanwhile.
        const std::size_t readTo = mayRepair && sound < bytes.size() ? sound : bytes.size();
        if (sys::status(*h, st) && static_cast<std::size_t>(st.size) == readTo)
            readAt_ = st;
        return log_;
    }
}

// A copy of the whole history beside it, under a name of its own; its name,
// or empty when it cannot be made.
std::string History::setAside(std::span<const std::uint8_t> bytes)
{
    auto aside = createFree(fileName_ + ".damaged");
    if (!aside)
        return {};
    Opened h(aside->second);
    if (!writeAll(*h, bytes, 0) || !sys::syncData(*h))
        return {};
    return aside->first;
}

void History::adoptMoved(const Fingerprint& now, bool mayMove)
{
    if (fileName_.empty() || unreadable_ || !log_.isEmpty())
        return;
    for (const std::string& name : sys::namesIn(folder_)) {
        const std::string path = inFolder(name);
        if (!isHistoryFileName(name) || path == fileName_)
            continue;
        sys::Handle raw = 0;
        if (sys::openOwnFile(path, sys::OwnAccess::read, raw) != sys::Own::opened)
            continue;
        Opened h(raw);
        const std::optional<HistoryOwner> first = ownerOf(*h);
        sys::FileStatus st;
        if (!first || first->device != owner_.device || first->file != owner_.file || !sys::status(*h, st)
            || static_cast<std::uint64_t>(st.size) > farPast)
            continue;
        std::vector<std::uint8_t> bytes;
        HistoryLog log;
        if (!readAll(*h, static_cast<std::size_t>(st.size), bytes) || log.read(bytes) == 0)
            continue;
        const HistoryOwner& was = log.owner();
        const Change* newest = log.newest();
        const auto& pending = log.interrupted();
        const bool holdsIt
            = (newest != nullptr && newest->proof && newest->proof->after == now)
              || (pending && pending->proof && (pending->proof->after == now || pending->proof->before == now));
        if (was.device != owner_.device || was.file != owner_.file || was.path == owner_.path || !holdsIt)
            continue;
        // A second name of the same file keeps its own; and a file whose
        // folder went with it was not moved but removed, its number free
        // for a new file.
        sys::FileStatus old;
        const std::size_t slash = was.path.find_last_of(separators);
        const bool folderStands = slash != std::string::npos
                                  && sys::statusOf(was.path.substr(0, std::max<std::size_t>(slash, 1)), old)
                                  && old.folder;
        if (!folderStands || (sys::statusOf(was.path, old) && old.device == was.device && old.file == was.file))
            continue;
        adoptedPath_ = was.path;
        if (!mayMove) {
            fileName_ = path;
            log_ = std::move(log);
            readAt_ = st;
            return;
        }
        h.close();
        if (!sys::replace(path, fileName_))
            continue;
        load(true);
        if (append(record::file(owner_)))
            notice(quotedFileName(owner_.path) + " was named " + quotedFileName(was.path)
                   + " before; its history goes with it");
        return;
    }
}

History::~History()
{
    if (unsynced_)
        sys::close(unsynced_->handle);
}

bool History::append(const std::vector<std::uint8_t>& records, Sync sync, bool quiet)
{
    // A failure told as the change's, unless the caller has its own word for it.
    const auto cannotRecord = [&](const std::string& why) {
        if (!quiet)
            this->cannotRecord(why);
    };
    if (fileName_.empty()) {
        cannotRecord(unavailable_.empty() ? "it has no history" : unavailable_);
        return false;
    }
    if (log_.isEmpty() && !unreadable_)
        load(true);
    if (unreadable_) {
        cannotRecord("its history cannot be read (" + *unreadable_ + ")");
        return false;
    }
    // The folder is made by the first change recorded, or again when it was
    // removed meanwhile: a file only looked at leaves no trace.
    if (!sys::makeOwnFolder(folder_)) {
        cannotRecord("the folder of histories " + quotedFileName(folder_) + " cannot be used (" + sys::lastError()
                     + ")");
        return false;
    }
    sys::Handle raw = 0;
    if (sys::openOwnFile(fileName_, sys::OwnAccess::create, raw) != sys::Own::opened) {
        cannotRecord(quotedFileName(fileName_) + " cannot be used (" + sys::lastError() + ")");
        return false;
    }
    Opened h(raw);
    sys::FileStatus st;
    if (!sys::status(*h, st)) {
        cannotRecord(sys::lastError());
        return false;
    }
    const auto remember = [&](const std::vector<std::uint8_t>& all, bool anew) {
        if (anew)
            log_.read(all);
        else
            log_.extend(all);
        readAt_.reset();
        if (sys::FileStatus now; sys::status(*h, now))
            readAt_ = now;
    };
    const bool now = sync == Sync::now;
    // Records to bring to disk later keep the file open for that sync.
    const auto keep = [&](std::int64_t length) {
        if (sync == Sync::later)
            unsynced_ = Unsynced{h.release(), length};
    };
    if (st.size == 0 || log_.isEmpty()) {
        // A new history, or one whose every record was set aside: it starts
        // with whose it is.
        std::vector<std::uint8_t> all = record::file(owner_);
        all.insert(all.end(), records.begin(), records.end());
        if (!sys::cut(*h, 0) || !writeAll(*h, all, 0) || (now && !sys::syncData(*h))) {
            cannotRecord(sys::lastError());
            return false;
        }
        remember(all, true);
        keep(0);
        return true;
    }
    // The file renamed, or another put in its place: the history says so first.
    std::vector<std::uint8_t> add;
    if (log_.owner() != owner_)
        add = record::file(owner_);
    add.insert(add.end(), records.begin(), records.end());
    if (static_cast<std::size_t>(st.size) + add.size() > limit) {
        // Compacted with the new records in: none of them is lost.
        HistoryLog grown = log_;
        grown.extend(add);
        const std::vector<std::uint8_t> all = grown.compacted(limit / 2);
        h.close(); // Windows replaces no file that is open
        if (!writeNewFile(fileName_, all)) {
            cannotRecord(sys::lastError());
            return false;
        }
        log_.read(all);
        readAt_.reset();
        return true;
    }
    if (!writeAll(*h, add, st.size) || (now && !sys::syncData(*h))) {
        cannotRecord(sys::lastError());
        // What went out of the record is taken off again, as far as it can be.
        if (sys::cut(*h, st.size))
            static_cast<void>(sys::syncData(*h));
        return false;
    }
    remember(add, false);
    keep(st.size);
    return true;
}

std::optional<sys::Handle> History::unsynced() const
{
    if (!unsynced_)
        return std::nullopt;
    return unsynced_->handle;
}

bool History::finishAppend(bool synced)
{
    if (!unsynced_)
        return true;
    const Unsynced left = *std::exchange(unsynced_, std::nullopt);
    const Opened h(left.handle);
    if (synced || sys::syncData(*h))
        return true;
    cannotRecord(sys::lastError());
    if (sys::cut(*h, left.length))
        static_cast<void>(sys::syncData(*h));
    // The log read again, without the records taken off.
    readAt_.reset();
    load(true);
    return false;
}

std::vector<std::string> History::takeNotices() { return std::exchange(notices_, {}); }

void History::notice(std::string text) { notices_.push_back(std::move(text)); }

void History::cannotRecord(const std::string& why)
{
    if (why == lastCannot_)
        return;
    lastCannot_ = why;
    notice("This change cannot be undone: " + why);
}

} // namespace aircraft
