#include "history_file.h"

#include "fingerprint.h"
#include "history_index.h"
#include "identity_list.h"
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

// The bytes from `at` to `end` (fewer where the file ends sooner).
bool readFrom(sys::Handle h, std::uint64_t at, std::uint64_t end, std::vector<std::uint8_t>& out)
{
    out.resize(static_cast<std::size_t>(end - at));
    const std::int64_t got = sys::readAt(h, out.data(), out.size(), static_cast<std::int64_t>(at));
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

bool readAll(sys::Handle h, std::size_t size, std::vector<std::uint8_t>& out) { return readFrom(h, 0, size, out); }

// The record that begins at `at` in a history of `size` bytes, read on its
// own into `bytes`; none where no whole, sound frame begins there.
std::optional<record::Body> recordAt(sys::Handle h, std::uint64_t at, std::uint64_t size,
                                     std::vector<std::uint8_t>& bytes)
{
    constexpr std::uint64_t mostRecords = 1024;
    if (at >= size || !readFrom(h, at, std::min(size, at + mostRecords), bytes))
        return std::nullopt;
    if (const std::size_t length = record::frameLength(bytes); length > bytes.size() && length <= size - at)
        if (!readFrom(h, at, at + length, bytes))
            return std::nullopt;
    std::size_t from = 0;
    return record::next(bytes, from);
}

constexpr const char* summarySuffix = ".summary";

// Decodes the changes the log needs and has not decoded (the newest, and
// those undo and redo would take, which change with every step) from the
// history's `tail`, read already from `start` to its end at `size`, or else
// each from its record where it lies; false where a record is not the mark's.
bool readNeeded(sys::Handle h, std::uint64_t size, HistoryLog& log, std::span<const std::uint8_t> tail = {},
                std::uint64_t start = ~std::uint64_t{0})
{
    std::vector<std::uint8_t> one;
    for (const ChangeMark& m : log.unread()) {
        std::size_t in = m.at >= start ? static_cast<std::size_t>(m.at - start) : 0;
        const std::optional<record::Body> body = m.at >= start ? record::next(tail, in) : recordAt(h, m.at, size, one);
        if (!body || !log.keep(m, *body))
            return false;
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
        if (!sys::writeAll(*h, bytes, 0) || !sys::syncData(*h))
            return false;
    }
    return sys::replace(temporary, name);
}

} // namespace

void History::attachNone(std::string program)
{
    attach({}, std::move(program));
    unavailable_ = "it was opened for reading only";
}

void History::attach(HistoryOwner owner, std::string program)
{
    closeAppended();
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

const HistoryLog& History::load(bool mayRepair, Reading reading)
{
    closeAppended(); // read again by its name, as another program may have left it
    for (;;) {
        unreadable_.reset();
        if (fileName_.empty())
            return log_;
        // Made by the first change recorded, not before.
        sys::Handle raw = 0;
        sys::FileStatus st;
        switch (sys::openOwnFile(fileName_, mayRepair ? sys::OwnAccess::readWrite : sys::OwnAccess::read, raw, &st)) {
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
        if (readAt_ && st.sameFile(*readAt_) && st.size == readAt_->size
            && (reading == Reading::recent || log_.isWhole())
            && readNeeded(*h, static_cast<std::uint64_t>(st.size), log_))
            return log_;
        if (static_cast<std::uint64_t>(st.size) > farPast) {
            log_ = HistoryLog();
            readAt_.reset();
            const std::string size = std::to_string(st.size) + " bytes long, far past the bound of a history";
            std::optional<std::pair<std::string, sys::Handle>> aside;
            if (mayRepair && (aside = createFree(fileName_ + ".oversized"))) {
                sys::close(aside->second);
                h.close(); // Windows replaces no file that is open
                if (sys::replace(fileName_, aside->first)) {
                    static_cast<void>(sys::remove(fileName_ + summarySuffix));
                    notice("The history of " + quotedFileName(owner_.path) + " was " + size
                           + "; it was set aside unread in " + quotedFileName(aside->first));
                    continue;
                }
            }
            unreadable_ = "it is " + size;
            return log_;
        }
        // Read on from what was read before where the history still holds
        // it; otherwise whole.
        HistoryLog log;
        std::uint64_t length = 0;
        std::vector<std::uint8_t> bytes;
        const bool resumed = resume(*h, st, reading, log, length);
        readAt_.reset();
        if (!resumed) {
            log = HistoryLog(); // not what a failed resume left of it
            if (!readAll(*h, static_cast<std::size_t>(st.size), bytes)) {
                unreadable_ = sys::lastError();
                log_ = HistoryLog();
                return log_;
            }
            // Every change decoded; in a log read whole, the base too.
            if (reading == Reading::whole)
                log.read(bytes);
            else
                log.extend(bytes);
            length = bytes.size();
        }
        if (!log.isEmpty() && log.owner().path != owner_.path && log.owner().path != adoptedPath_) {
            // Another file's history under the same hash: the next name,
            // within reason.
            log_ = HistoryLog();
            constexpr int attempts = 16;
            if (++attempt_ == attempts) {
                fileName_.clear();
                unavailable_ = "other files' histories take every name it could have";
                return log_;
            }
            fileName_ = inFolder(historyFileName(owner_.path, attempt_));
            continue;
        }
        const std::uint64_t sound = log.upTo().length;
        if (sound < length) {
            std::string aside;
            if (!mayRepair) {
                if (!std::exchange(damageTold_, true))
                    notice("The history of " + quotedFileName(owner_.path) + " is damaged; what could be read is used");
            } else if ((resumed && !readAll(*h, static_cast<std::size_t>(length), bytes))
                       || (aside = setAside(bytes)).empty() || !sys::cut(*h, static_cast<std::int64_t>(sound))
                       || !sys::syncData(*h)) {
                cannotRecord("its history is damaged and cannot be set aside (" + sys::lastError() + ")");
                fileName_.clear();
                log_ = std::move(log);
                return log_;
            } else {
                notice("The history of " + quotedFileName(owner_.path)
                       + " was damaged; what could be read is kept and the rest was set aside in "
                       + quotedFileName(aside));
                length = sound;
            }
        }
        log_ = std::move(log);
        readAt_ = st;
        readAt_->size = static_cast<std::int64_t>(length);
        keepSummary(st);
        return log_;
    }
}

// Takes the log up again from what this History read before, or else from
// the summary beside the history, and reads on from there to the history's
// end: `length` bytes in all. False when neither holds for the history as
// it is now (the log read before is then spent).
bool History::resume(sys::Handle h, const sys::FileStatus& st, Reading reading, HistoryLog& log, std::uint64_t& length)
{
    const auto readOn = [&](HistoryLog& from) {
        const ReadUpTo upTo = from.upTo();
        const auto size = static_cast<std::uint64_t>(st.size);
        if (upTo.length == 0 || upTo.length > size)
            return false;
        // The newest records with it: those the log needs are mostly there.
        constexpr std::uint64_t newest = 4096;
        const std::uint64_t start = std::min(upTo.lastAt, size > newest ? size - newest : 0);
        std::vector<std::uint8_t> tail;
        if (!readFrom(h, start, size, tail))
            return false;
        std::size_t at = static_cast<std::size_t>(upTo.lastAt - start);
        const std::optional<record::Body> last = record::next(tail, at);
        if (!last || last->sum != upTo.lastSum || start + at != upTo.length)
            return false;
        from.extend(std::span(tail).subspan(at));
        if (!readNeeded(h, start + tail.size(), from, tail, start))
            return false;
        length = start + tail.size();
        return true;
    };
    if (readAt_ && st.sameFile(*readAt_) && (reading == Reading::recent || log_.isWhole())) {
        log = std::move(log_);
        if (readOn(log))
            return true;
    }
    std::optional<HistoryLog> summed = reading == Reading::recent ? fromSummary(h, st) : std::nullopt;
    if (!summed || !readOn(*summed))
        return false;
    log = std::move(*summed);
    return true;
}

// The log as the summary beside the history gives it, with whose it is and
// its change cut short read from the history; none when there is no sound
// summary of this history file.
std::optional<HistoryLog> History::fromSummary(sys::Handle h, const sys::FileStatus& st)
{
    if (static_cast<std::uint64_t>(st.size) <= summarised)
        return std::nullopt;
    sys::Handle raw = 0;
    if (sys::openOwnFile(fileName_ + summarySuffix, sys::OwnAccess::read, raw) != sys::Own::opened)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    {
        Opened summary(raw);
        sys::FileStatus own;
        if (!sys::status(*summary, own) || static_cast<std::uint64_t>(own.size) > farPast
            || !readAll(*summary, static_cast<std::size_t>(own.size), bytes))
            return std::nullopt;
    }
    std::size_t at = 0;
    const std::optional<record::Body> body = record::next(bytes, at);
    HistorySummary s;
    if (!body || !record::readSummary(*body, s) || s.device != st.device || s.file != st.file)
        return std::nullopt;
    summarisedAt_ = s.upTo.length;
    const auto size = static_cast<std::uint64_t>(st.size);
    std::vector<std::uint8_t> one;
    const std::optional<record::Body> ownerRecord = recordAt(h, s.ownerAt, size, one);
    HistoryOwner owner;
    if (!ownerRecord || !(record::readFile(*ownerRecord, owner) || record::readPath(*ownerRecord, owner)))
        return std::nullopt;
    std::optional<Change> cutShort;
    if (s.interruptedAt) {
        const std::optional<record::Body> begun = recordAt(h, *s.interruptedAt, size, one);
        if (!begun || !record::readChange(*begun, cutShort.emplace()))
            return std::nullopt;
    }
    return HistoryLog::resumed(std::move(s), owner, std::move(cutShort));
}

// Writes the summary again when the history has grown well past it. It
// is not synced: one lost or torn is made again from the history.
void History::keepSummary(const sys::FileStatus& st)
{
    const std::uint64_t length = log_.upTo().length;
    if (length <= summarised || (summarisedAt_ <= length && length - summarisedAt_ < summarised))
        return;
    HistorySummary s = log_.summary();
    s.device = st.device;
    s.file = st.file;
    const std::vector<std::uint8_t> bytes = record::summary(s);
    sys::Handle raw = 0;
    if (sys::openOwnFile(fileName_ + summarySuffix, sys::OwnAccess::create, raw) != sys::Own::opened)
        return;
    Opened h(raw);
    if (sys::writeAll(*h, bytes, 0) && sys::cut(*h, static_cast<std::int64_t>(bytes.size())))
        summarisedAt_ = length;
}

std::optional<sys::FileStatus> History::settled() const
{
    if (attempt_ != 0 || !readAt_ || unreadable_ || log_.interrupted()
        || log_.upTo().length != static_cast<std::uint64_t>(readAt_->size))
        return std::nullopt;
    return readAt_;
}

std::vector<Change> History::read(std::span<const ChangeMark> marks)
{
    std::vector<Change> out;
    sys::Handle raw = 0;
    if (marks.empty() || !readAt_ || sys::openOwnFile(fileName_, sys::OwnAccess::read, raw) != sys::Own::opened)
        return out;
    Opened h(raw);
    sys::FileStatus st;
    if (!sys::status(*h, st) || !st.sameFile(*readAt_))
        return out;
    // One read for the marks' records and what lies between them.
    const auto [first, last] = std::minmax_element(
        marks.begin(), marks.end(), [](const ChangeMark& a, const ChangeMark& b) { return a.at < b.at; });
    const auto size = static_cast<std::uint64_t>(readAt_->size);
    std::vector<std::uint8_t> one;
    const std::optional<record::Body> lastRecord = recordAt(*h, last->at, size, one);
    std::vector<std::uint8_t> bytes;
    if (lastRecord && readFrom(*h, first->at, last->at + record::frameHead + 1 + lastRecord->fields.size(), bytes))
        for (const ChangeMark& m : marks) {
            std::size_t at = static_cast<std::size_t>(m.at - first->at);
            const std::optional<record::Body> body = record::next(bytes, at);
            Change c;
            if (!body || !record::readChange(*body, c) || c.id != m.id || c.step != m.step || c.of != m.of)
                break;
            out.push_back(std::move(c));
        }
    if (out.size() < marks.size() && !std::exchange(damageTold_, true))
        notice("The history of " + quotedFileName(owner_.path) + " is damaged; what could be read is used");
    return out;
}

// A copy of the whole history beside it, under a name of its own; its name,
// or empty when it cannot be made.
std::string History::setAside(std::span<const std::uint8_t> bytes)
{
    auto aside = createFree(fileName_ + ".damaged");
    if (!aside)
        return {};
    Opened h(aside->second);
    if (!sys::writeAll(*h, bytes, 0) || !sys::syncData(*h))
        return {};
    return aside->first;
}

void History::adoptMoved(const AircraftFile& file, bool mayMove)
{
    if (fileName_.empty() || unreadable_ || !log_.isEmpty())
        return;
    // What the file holds is asked only of a history listed for its identity.
    std::optional<Fingerprint> now;
    for (const std::string& path : IdentityList(folder_).historiesOf(owner_.device, owner_.file)) {
        if (path == fileName_)
            continue;
        sys::Handle raw = 0;
        if (sys::openOwnFile(path, sys::OwnAccess::read, raw) != sys::Own::opened)
            continue;
        Opened h(raw);
        sys::FileStatus st;
        if (!sys::status(*h, st) || static_cast<std::uint64_t>(st.size) > farPast)
            continue;
        std::vector<std::uint8_t> bytes;
        HistoryLog log;
        if (!readAll(*h, static_cast<std::size_t>(st.size), bytes) || log.read(bytes) == 0)
            continue;
        const HistoryOwner& was = log.owner();
        const Change* newest = log.newest();
        const auto& pending = log.interrupted();
        if (was.device != owner_.device || was.file != owner_.file || was.path == owner_.path)
            continue;
        if (!now)
            now = fingerprintOf(file);
        const bool holdsIt
            = (newest != nullptr && newest->proof && newest->proof->after == *now)
              || (pending && pending->proof && (pending->proof->after == *now || pending->proof->before == *now));
        if (!holdsIt)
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
        if (const IdentityList::Adding listing = listed(true); !sys::replace(path, fileName_))
            continue;
        // Its summary with it: the history is the same file under its new name.
        if (!sys::replace(path + summarySuffix, fileName_ + summarySuffix))
            static_cast<void>(sys::remove(fileName_ + summarySuffix));
        load(true);
        if (append(record::file(owner_)))
            notice(quotedFileName(owner_.path) + " was named " + quotedFileName(was.path)
                   + " before; its history goes with it");
        return;
    }
}

IdentityList::Adding History::listed(bool sync, bool needed) const
{
    if (!needed)
        return {};
    return {IdentityList(folder_), {owner_.device, owner_.file, historyName(owner_.path, attempt_)}, sync};
}

History::~History()
{
    if (appended_)
        sys::close(appended_->handle);
}

void History::closeAppended()
{
    if (appended_ && !appended_->owesSync)
        sys::close(std::exchange(appended_, std::nullopt)->handle);
}

// A failure told as the change's, unless the caller has its own word for it.
void History::failed(const std::string& why, bool quiet)
{
    failure_ = why;
    if (!quiet)
        cannotRecord(why);
}

bool History::mayRecord(bool quiet)
{
    if (fileName_.empty()) {
        failed(unavailable_.empty() ? "it has no history" : unavailable_, quiet);
        return false;
    }
    if (log_.isEmpty() && !unreadable_)
        load(true);
    if (unreadable_) {
        failed("its history cannot be read (" + *unreadable_ + ")", quiet);
        return false;
    }
    // The folder is made by the first change recorded, or again when it was
    // removed meanwhile: a file only looked at leaves no trace.
    if (!sys::makeOwnFolder(folder_)) {
        failed("the folder of histories " + quotedFileName(folder_) + " cannot be used (" + sys::lastError() + ")",
               quiet);
        return false;
    }
    return true;
}

// The history file to append to: for the mark that ends a change, the one
// its record went into; otherwise the one at its name, made where there is
// none.
bool History::openToAppend(sys::Handle& out, sys::FileStatus& st, bool quiet)
{
    if (appended_ && appended_->forMark && !appended_->owesSync) {
        out = std::exchange(appended_, std::nullopt)->handle;
        if (sys::status(out, st))
            return true;
        failed(sys::lastError(), quiet);
        sys::close(out);
        return false;
    }
    if (!mayRecord(quiet))
        return false;
    if (sys::openOwnFile(fileName_, sys::OwnAccess::create, out, &st) == sys::Own::opened)
        return true;
    failed(quotedFileName(fileName_) + " cannot be used (" + sys::lastError() + ")", quiet);
    return false;
}

bool History::append(const std::vector<std::uint8_t>& records, Sync sync, bool quiet, Then then)
{
    sys::Handle raw = 0;
    sys::FileStatus st;
    if (!openToAppend(raw, st, quiet))
        return false;
    Opened h(raw);
    // The log goes on with what was written where it was read up to the
    // history's end; otherwise the next load reads the history again.
    const auto remember = [&](const std::vector<std::uint8_t>& added, std::int64_t at) {
        readAt_.reset();
        if (at == 0)
            log_.read(added);
        else if (log_.upTo().length == static_cast<std::uint64_t>(at))
            log_.extend(added);
        else
            return;
        readAt_ = st;
        readAt_->size = at + static_cast<std::int64_t>(added.size());
        keepSummary(st);
    };
    const bool now = sync == Sync::now;
    // Records to bring to disk later keep the file open for that sync, and
    // a change's record for its mark.
    const auto keep = [&](std::int64_t length, bool listedUnsynced) {
        if (sync == Sync::later || then == Then::keepOpen)
            appended_ = Appended{.handle = h.release(),
                                 .device = st.device,
                                 .length = length,
                                 .owesSync = sync == Sync::later,
                                 .forMark = then == Then::keepOpen,
                                 .listedUnsynced = listedUnsynced && sync == Sync::later};
    };
    if (st.size == 0 || log_.isEmpty()) {
        // A new history, or one whose every record was set aside: it starts
        // with whose it is.
        std::vector<std::uint8_t> all = record::file(owner_);
        all.insert(all.end(), records.begin(), records.end());
        const IdentityList::Adding listing = listed(now);
        if (!sys::cut(*h, 0) || !sys::writeAll(*h, all, 0) || (now && !sys::syncData(*h))) {
            failed(sys::lastError(), quiet);
            return false;
        }
        remember(all, 0);
        keep(0, true);
        return true;
    }
    // The file renamed, or another put in its place: the history says so first.
    std::vector<std::uint8_t> add;
    if (log_.owner() != owner_)
        add = record::file(owner_);
    const bool anotherFile = log_.owner().device != owner_.device || log_.owner().file != owner_.file;
    add.insert(add.end(), records.begin(), records.end());
    if (static_cast<std::size_t>(st.size) + add.size() > limit) {
        h.close(); // Windows replaces no file that is open
        if (!log_.isWhole()) {
            // Read whole once, for compacting.
            load(true, Reading::whole);
            return append(records, sync, quiet, then);
        }
        // Compacted with the new records in: none of them is lost.
        log_.extend(add);
        std::vector<std::uint8_t> all;
        HistoryLog compact = log_.compacted(limit / 2, all);
        readAt_.reset();
        bool replaced = false;
        {
            // On disk with it: the history written anew is.
            const IdentityList::Adding listing = listed(true);
            replaced = writeNewFile(fileName_, all);
        }
        if (!replaced) {
            failed(sys::lastError(), quiet);
            log_ = HistoryLog();
            return false;
        }
        log_ = std::move(compact);
        if (sys::FileStatus written;
            sys::linkStatusOf(fileName_, written) && written.size == static_cast<std::int64_t>(all.size())) {
            readAt_ = written;
            keepSummary(written);
        }
        return true;
    }
    const IdentityList::Adding listing = listed(now, anotherFile);
    if (!sys::writeAll(*h, add, st.size) || (now && !sys::syncData(*h))) {
        failed(sys::lastError(), quiet);
        // What went out of the record is taken off again, as far as it can be.
        if (sys::cut(*h, st.size))
            static_cast<void>(sys::syncData(*h));
        return false;
    }
    remember(add, st.size);
    keep(st.size, anotherFile);
    return true;
}

std::optional<History::Unsynced> History::unsynced() const
{
    if (!appended_ || !appended_->owesSync)
        return std::nullopt;
    return Unsynced{appended_->handle, appended_->device};
}

bool History::finishAppend(bool synced, bool quiet)
{
    if (!appended_ || !appended_->owesSync)
        return true;
    // The history's entry in the list first: once the record is on disk, a
    // crash of the system must not leave it unlisted.
    if (!synced && appended_->listedUnsynced)
        IdentityList(folder_).bringToDisk();
    if (synced || sys::syncData(appended_->handle)) {
        appended_->owesSync = false;
        if (!appended_->forMark)
            closeAppended();
        return true;
    }
    const Appended left = *std::exchange(appended_, std::nullopt);
    const Opened h(left.handle);
    failed(sys::lastError(), quiet);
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
