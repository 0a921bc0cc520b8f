/*
 * Keeps the journal behind undo and redo: checksummed records, appended to a file of their own and
 * replayed later. HistoryLog turns the bytes into state: a begin record sets the pending change,
 * its done record moves that change to the finished list and updates two stacks of ids, and a
 * dropped record discards it. History finds the journal by a hash of the aircraft file's full
 * name, loads it, cuts off a damaged tail and appends. Call attach first, then load, then append,
 * which relies on the log in memory matching the disk. HistoryIndex tells from file names whether
 * a journal may exist.
 */
#include "history.h"

#include "shown_file_name.h"
#include "system_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace aircraft {
namespace {

// A record on disk: its body's length and CRC-32, four bytes each, little
// endian, then the body: one byte for its kind, then what that kind holds.
enum Kind : std::uint8_t { pathKind = 1, baseKind = 2, beginKind = 3, doneKind = 4, droppedKind = 5 };

constexpr std::size_t frameHead = 8;
// No change comes near these; a record beyond them is damaged.
constexpr std::size_t maxPlaceBytes = 1 << 16;
constexpr std::size_t maxText = 1 << 16;

// The table-driven CRC-32 in its reflected form; the table is built on the first call and kept.
// Histories on disk hold these sums, so another variant would make their records look damaged.
std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Builds a record's body piece by piece, the kind first. The order of the calls is the format:
// HistoryLog::apply must read the values back in the same order and widths.
class Writer {
public:
    explicit Writer(Kind kind) { out_.push_back(kind); }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void bytes(std::span<const std::uint8_t> b)
    {
        u64(b.size());
        out_.insert(out_.end(), b.begin(), b.end());
    }
    void text(const std::string& s) { bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }
    // The body in its frame.
    [[nodiscard]] std::vector<std::uint8_t> framed() const
    {
        // Length and checksum cover the body and not the eight bytes of the head. A done record
        // has a body of 1 + 8 = 9 bytes, so it takes 17 on disk.
        std::vector<std::uint8_t> f;
        const auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put32(static_cast<std::uint32_t>(out_.size()));
        put32(crc32(out_));
        f.insert(f.end(), out_.begin(), out_.end());
        return f;
    }

private:
    std::vector<std::uint8_t> out_;
};

// Reads a body; any read past its end or beyond the bounds fails it whole.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> body)
        : in_(body)
    {
    }
    [[nodiscard]] bool ok() const { return ok_; }
    // Asks for the body to be used up exactly, so that apply refuses a record with bytes left
    // over.
    [[nodiscard]] bool atEnd() const { return ok_ && at_ == in_.size(); }
    std::uint8_t u8()
    {
        if (!need(1))
            return 0;
        return in_[at_++];
    }
    std::uint64_t u64()
    {
        if (!need(8))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
        return v;
    }
    std::vector<std::uint8_t> bytes(std::size_t max)
    {
        const std::uint64_t n = u64();
        if (n > max || !need(n))
            return {};
        std::vector<std::uint8_t> out(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return out;
    }
    std::string text()
    {
        auto b = bytes(maxText);
        return {b.begin(), b.end()};
    }

private:
    // Compares with what is left instead of adding n to at_, which a huge n from a damaged record
    // could make wrap round. Once ok_ is false it stays so, and later reads give zeros and empty
    // values, which lets callers read several values before asking ok().
    bool need(std::uint64_t n)
    {
        if (!ok_ || n > in_.size() - at_)
            ok_ = false;
        return ok_;
    }
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void writePlaces(Writer& w, std::span<const Place> places)
{
    w.u64(places.size());
    for (const Place& p : places) {
        w.u64(static_cast<std::uint64_t>(p.at));
        w.bytes(p.before);
        w.bytes(p.after);
    }
}

bool readPlaces(Reader& r, std::vector<Place>& out)
{
    const std::uint64_t n = r.u64();
    for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
        Place p;
        p.at = static_cast<Position>(r.u64());
        p.before = r.bytes(maxPlaceBytes);
        p.after = r.bytes(maxPlaceBytes);
        if (!r.ok() || p.at < 1 || p.at > (Position{1} << 40) || p.before.size() != p.after.size())
            return false;
        out.push_back(std::move(p));
    }
    return r.ok();
}

bool validStep(std::uint8_t s) { return s >= 1 && s <= 4; }

} // namespace

std::size_t HistoryLog::read(std::span<const std::uint8_t> bytes)
{
    *this = HistoryLog();
    return extend(bytes);
}

// Replays records until one is cut short, fails its checksum or is refused by apply, and does not
// look for sound ones beyond it. In a log that has its path, a 17-byte done record followed by 5
// stray bytes returns 17, which load uses as the length to keep.
std::size_t HistoryLog::extend(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (bytes.size() - at >= frameHead) {
        std::uint32_t length = 0;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
            sum |= static_cast<std::uint32_t>(bytes[at + 4 + i]) << (8 * i);
        }
        // A length of 0 would leave body[0] outside the span. The bytes left are found by
        // subtraction, which cannot wrap here, as the loop has made sure that a whole head is
        // there.
        if (length == 0 || length > bytes.size() - at - frameHead)
            break;
        const auto body = bytes.subspan(at + frameHead, length);
        // The first record names the file; nothing else may come before it.
        if (crc32(body) != sum || path_.empty() != (body[0] == pathKind) || !apply(body[0], body.subspan(1)))
            break;
        at += frameHead + length;
    }
    return at;
}

// Reads into locals and changes the log after the whole record has proved well formed, so a
// refused record leaves no trace in it.
bool HistoryLog::apply(std::uint8_t kind, std::span<const std::uint8_t> body)
{
    Reader r(body);
    switch (kind) {
    case pathKind: {
        std::string path = r.text();
        if (!r.atEnd() || path.empty())
            return false;
        path_ = std::move(path);
        return true;
    }
    case baseKind: {
        std::vector<Place> runs;
        if (!readPlaces(r, runs) || !r.atEnd())
            return false;
        // emplace keeps a byte that is already known, so the oldest value wins. In a compacted
        // history this record comes before the changes, and their later values cannot replace it.
        for (const Place& run : runs)
            for (std::size_t i = 0; i < run.before.size(); ++i)
                base_.emplace(run.at + static_cast<Position>(i), run.before[i]);
        return true;
    }
    case beginKind: {
        Change c;
        c.id = r.u64();
        const std::uint8_t step = r.u8();
        c.of = r.u64();
        c.when = static_cast<std::int64_t>(r.u64());
        c.program = r.text();
        if (!validStep(step) || !readPlaces(r, c.places))
            return false;
        c.step = static_cast<Step>(step);
        const std::uint64_t fields = r.u64();
        for (std::uint64_t i = 0; i < fields && r.ok(); ++i) {
            FieldChange f;
            f.field = r.text();
            f.before = r.text();
            f.after = r.text();
            c.fields.push_back(std::move(f));
        }
        // The largest id is refused because c.id + 1 would wrap round to 0, which is itself
        // refused as an id.
        if (!r.atEnd() || c.id == 0 || c.id == ~std::uint64_t{0})
            return false;
        nextId_ = std::max(nextId_, c.id + 1);
        pending_ = std::move(c);
        return true;
    }
    case doneKind:
    case droppedKind: {
        // An id that does not match the pending change is still a well-formed record: it alters
        // nothing, and reading goes on.
        const std::uint64_t id = r.u64();
        if (!r.atEnd())
            return false;
        if (kind == doneKind)
            markDone(id);
        else if (pending_ && pending_->id == id)
            pending_.reset();
        return true;
    }
    default: return false;
    }
}

void HistoryLog::markDone(std::uint64_t id)
{
    if (!pending_ || pending_->id != id)
        return;
    Change c = std::move(*pending_);
    pending_.reset();
    // Remembers the byte from before the first recorded change. If position 500 goes from 10 to 20
    // and then to 30, the first emplace stores 10 and the second, with 20, is ignored.
    for (const Place& p : c.places)
        for (std::size_t i = 0; i < p.before.size(); ++i)
            base_.emplace(p.at + static_cast<Position>(i), p.before[i]);
    // The stacks hold ids of changes and reverts, and an undo or redo moves the id it names. After
    // changes 1 and 2 and undo 3 of 2, applied_ is {1} and undone_ is {2}; a redo moves 2 back,
    // while a new change 4 gives {1, 4} and empties undone_.
    switch (c.step) {
    case Step::change:
    case Step::revert:
        applied_.push_back(c.id);
        undone_.clear();
        break;
    case Step::undo:
        // The id may be missing when compaction has cut the change away but kept its undo; then
        // the stacks stay as they are.
        if (!applied_.empty() && applied_.back() == c.of) {
            applied_.pop_back();
            undone_.push_back(c.of);
        }
        break;
    case Step::redo:
        if (!undone_.empty() && undone_.back() == c.of) {
            undone_.pop_back();
            applied_.push_back(c.of);
        }
        break;
    }
    done_.push_back(std::move(c));
}

namespace {

// Undo and redo steps are in done_ too, so the kind of step is checked as well as the id. The
// pointer leads into the log's vector and must not be used once the log has read or extended.
const Change* findChange(const std::vector<Change>& done, std::uint64_t id)
{
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        if (it->id == id && (it->step == Step::change || it->step == Step::revert))
            return &*it;
    return nullptr;
}

} // namespace

const Change* HistoryLog::toUndo() const { return applied_.empty() ? nullptr : findChange(done_, applied_.back()); }

const Change* HistoryLog::toRedo() const { return undone_.empty() ? nullptr : findChange(done_, undone_.back()); }

std::vector<std::uint8_t> HistoryLog::pathRecord(const std::string& path)
{
    Writer w(pathKind);
    w.text(path);
    return w.framed();
}

std::vector<std::uint8_t> HistoryLog::beginRecord(const Change& c)
{
    Writer w(beginKind);
    w.u64(c.id);
    w.u8(static_cast<std::uint8_t>(c.step));
    w.u64(c.of);
    w.u64(static_cast<std::uint64_t>(c.when));
    w.text(c.program);
    writePlaces(w, c.places);
    w.u64(c.fields.size());
    for (const FieldChange& f : c.fields) {
        w.text(f.field);
        w.text(f.before);
        w.text(f.after);
    }
    return w.framed();
}

std::vector<std::uint8_t> HistoryLog::doneRecord(std::uint64_t id)
{
    Writer w(doneKind);
    w.u64(id);
    return w.framed();
}

std::vector<std::uint8_t> HistoryLog::droppedRecord(std::uint64_t id)
{
    Writer w(droppedKind);
    w.u64(id);
    return w.framed();
}

// Builds a shorter history: the path and the base, then the newest finished changes that fit. The
// limit governs the changes; path and base are written even if they exceed it by themselves, since
// the changes the base came from may be cut away here.
std::vector<std::uint8_t> HistoryLog::compacted(std::size_t limit) const
{
    std::vector<std::uint8_t> out = pathRecord(path_);
    // The base as runs of neighbouring bytes.
    std::vector<Place> runs;
    for (const auto& [at, byte] : base_) {
        if (runs.empty() || runs.back().at + static_cast<Position>(runs.back().before.size()) != at)
            runs.push_back({at, {}, {}});
        // Both sides get the byte, because readPlaces refuses sides of unequal length.
        runs.back().before.push_back(byte);
        runs.back().after.push_back(byte);
    }
    Writer base(baseKind);
    writePlaces(base, runs);
    const auto baseRecord = base.framed();
    out.insert(out.end(), baseRecord.begin(), baseRecord.end());

    // The newest changes, as many as fit, oldest first.
    std::vector<std::vector<std::uint8_t>> kept;
    std::size_t size = out.size();
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        auto records = beginRecord(*it);
        // Without its done mark, the change would come back as pending and not as finished.
        const auto doneMark = doneRecord(it->id);
        records.insert(records.end(), doneMark.begin(), doneMark.end());
        // Stops at the first change that does not fit rather than trying older, smaller ones, so
        // the changes kept are an unbroken newest stretch. With 300 bytes so far, a limit of 1000
        // and changes of 400 each, one is kept: 700 fits, 1100 does not.
        if (size + records.size() > limit)
            break;
        size += records.size();
        kept.push_back(std::move(records));
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    return out;
}

namespace {

// The history's name: a hash of the aircraft file's full name (FNV-1a) in
// 16 hexadecimal digits, then "-N" for the Nth name taken by another file's.
constexpr std::size_t hashDigits = 16;

std::uint64_t nameHash(const std::string& fullName)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    // unsigned char keeps bytes above 0x7F from being sign-extended into the hash. The result
    // names files on disk, so hashing in another way would lose the histories already there.
    for (unsigned char c : fullName)
        h = (h ^ c) * 0x100000001b3u;
    return h;
}

std::string hashName(const std::string& fullName, int attempt)
{
    char hex[hashDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(nameHash(fullName)));
    std::string name = hex;
    if (attempt > 0)
        name += '-' + std::to_string(attempt);
    return name + ".history";
}

// The hash a history file's name begins with; none for another file.
std::optional<std::uint64_t> hashOfName(const std::string& name)
{
    // What follows the separator is not checked, so names ending in ".history.new" or
    // ".history.damaged" count as well; an extra hash can at most make mayHave say yes too often.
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

// Closes the handle when it goes.
class Opened {
public:
    explicit Opened(std::optional<sys::Handle> h)
        : h_(h)
    {
    }
    ~Opened() { close(); }
    void reopen(std::optional<sys::Handle> h)
    {
        close();
        h_ = h;
    }
    void close()
    {
        if (h_)
            sys::close(*h_);
        h_.reset();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    explicit operator bool() const { return h_.has_value(); }
    sys::Handle operator*() const { return *h_; }

private:
    std::optional<sys::Handle> h_;
};

bool readAll(sys::Handle h, std::vector<std::uint8_t>& out, sys::FileStatus& st)
{
    if (!sys::status(h, st))
        return false;
    out.resize(static_cast<std::size_t>(st.size));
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
        // A write may take fewer bytes than asked: if 10 bytes go to 100 and 6 are taken, the next
        // call puts 4 at 106. A result of 0 counts as failure, or the loop might not end.
        const std::int64_t n
            = sys::writeAt(h, bytes.data() + done, bytes.size() - done, at + static_cast<std::int64_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes as the whole of a new file put in place of the name.
bool writeNewFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    // The content is complete and synced under a temporary name before it takes the real one, so a
    // stop while writing leaves the old file in place. The inner block closes the handle before
    // the replace, and the cut clears what an earlier try may have left.
    const std::string temporary = name + ".new";
    {
        Opened h(sys::openOrCreate(temporary));
        if (!h || !sys::cut(*h, 0) || !writeAll(*h, bytes, 0) || !sys::syncData(*h))
            return false;
    }
    return sys::replace(temporary, name);
}

} // namespace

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

// A yes is a maybe: two names can share a hash, and a full name that cannot be found also gives
// true. folder_ and fullFolder_ change inside this const method, so one index must not serve two
// threads at once.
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

void History::attachNone(std::string program)
{
    attach({}, std::move(program));
    // Set after attach, which clears this text and fills in another reason.
    unavailable_ = "it was opened for reading only";
}

void History::attach(const std::string& fullName, std::string program)
{
    fullName_ = fullName;
    program_ = std::move(program);
    log_ = HistoryLog();
    readAt_.reset();
    unavailable_.clear();
    fileName_.clear();
    folder_.clear();
    lastCannot_.clear();
    notices_.clear();
    damageTold_ = false;
    const std::string home = fullName_.empty() ? std::string() : sys::stateFolder();
    if (fullName_.empty())
        unavailable_ = "the file's full name cannot be found";
    else if (home.empty())
        unavailable_ = "there is no folder to keep it in (" + sys::lastError() + ")";
    else
        folder_ = home;
    attempt_ = 0;
    if (!folder_.empty())
        fileName_ = folder_ + separator + hashName(fullName_, attempt_);
}

// Brings log_ up to date with the disk. With mayRepair a damaged tail is cut off on disk; without
// it the sound part is used and the file left alone. The loop goes round again when a name turns
// out to belong to another file.
const HistoryLog& History::load(bool mayRepair)
{
    for (;;) {
        if (fileName_.empty())
            return log_;
        // Made by the first change recorded, not before.
        Opened h(mayRepair ? sys::openReadWrite(fileName_) : sys::openReadOnly(fileName_));
        if (!h) {
            // None yet, or none to be had: an empty history.
            log_ = HistoryLog();
            readAt_.reset();
            return log_;
        }
        sys::FileStatus st;
        // Same file and same size is taken to mean that nothing was added: an append makes the
        // file longer, and compaction puts another file in its place.
        if (readAt_ && sys::status(*h, st) && st.sameFile(*readAt_) && st.size == readAt_->size)
            return log_;
        std::vector<std::uint8_t> bytes;
        if (!readAll(*h, bytes, st)) {
            cannotRecord("its history cannot be read (" + sys::lastError() + ")");
            return log_;
        }
        HistoryLog log;
        const std::size_t sound = log.read(bytes);
        if (!log.path().empty() && log.path() != fullName_) {
            // Another file's history under the same hash: the next name,
            // within reason.
            constexpr int attempts = 16;
            // The names for attempts 0 to 15 are tried. attempt_ outlasts the call, so the next
            // load starts at the name reached here.
            if (++attempt_ == attempts) {
                fileName_.clear();
                unavailable_ = "other files' histories take every name it could have";
                log_ = HistoryLog();
                return log_;
            }
            fileName_ = folder_ + separator + hashName(fullName_, attempt_);
            continue;
        }
        if (sound < bytes.size()) {
            // The copy holds the whole file, the sound part included, and is synced and in place
            // before the cut, so a stop in between loses nothing.
            const std::string aside = fileName_ + ".damaged";
            if (!mayRepair) {
                if (!damageTold_)
                    notice("The history of " + quotedFileName(fullName_) + " is damaged; what could be read is used");
                damageTold_ = true;
            } else if (writeNewFile(aside, bytes) && sys::cut(*h, static_cast<std::int64_t>(sound))
                       && sys::syncData(*h)) {
                notice("The history of " + quotedFileName(fullName_)
                       + " was damaged; what could be read is kept and the rest was set aside in "
                       + quotedFileName(aside));
                bytes.resize(sound);
            } else {
                cannotRecord("its history is damaged and cannot be set aside (" + sys::lastError() + ")");
                // Without a name append refuses, so no record is put behind the damaged bytes,
                // where read would not reach it. The sound part still serves toUndo and toRedo.
                fileName_.clear();
                log_ = log;
                return log_;
            }
        }
        log_ = std::move(log);
        readAt_.reset();
        if (sys::status(*h, st))
            readAt_ = st;
        return log_;
    }
}

// Writes the records to disk first and adds them to log_ after, so a false return leaves log_
// without them. sync asks for a plain append to be synced before returning; a new or a compacted
// file is synced in either case.
bool History::append(const std::vector<std::uint8_t>& records, bool sync)
{
    if (fileName_.empty()) {
        cannotRecord(unavailable_.empty() ? "it has no history" : unavailable_);
        return false;
    }
    // An existing history not yet read must be loaded here, or the empty path below would take it
    // for a new one and cut it to nothing.
    if (log_.path().empty())
        load(true);
    Opened h(sys::openOrCreate(fileName_));
    // The folder is made by the first change recorded, or again when it was
    // removed meanwhile: a file only looked at leaves no trace.
    if (!h && sys::makeFolders(folder_))
        h.reopen(sys::openOrCreate(fileName_));
    sys::FileStatus st;
    if (!h || !sys::status(*h, st)) {
        cannotRecord(sys::lastError());
        return false;
    }
    if (st.size == 0 || log_.path().empty()) {
        // A new history, or one whose every record was set aside: it starts
        // with the file's name.
        std::vector<std::uint8_t> all = HistoryLog::pathRecord(fullName_);
        all.insert(all.end(), records.begin(), records.end());
        if (!sys::cut(*h, 0) || !writeAll(*h, all, 0) || !sys::syncData(*h)) {
            cannotRecord(sys::lastError());
            return false;
        }
        log_.read(all);
        readAt_.reset();
        if (sys::FileStatus now; sys::status(*h, now))
            readAt_ = now;
        return true;
    }
    if (static_cast<std::size_t>(st.size) + records.size() > limit) {
        h.close(); // Windows replaces no file that is open
        // Half the limit leaves room to grow, so that compaction need not follow again with the
        // next append. Changes cut away here can no longer be undone.
        std::vector<std::uint8_t> all = log_.compacted(limit / 2);
        all.insert(all.end(), records.begin(), records.end());
        if (!writeNewFile(fileName_, all)) {
            cannotRecord(sys::lastError());
            return false;
        }
        log_.read(all);
        readAt_.reset();
        return true;
    }
    if (!writeAll(*h, records, st.size) || (sync && !sys::syncData(*h))) {
        cannotRecord(sys::lastError());
        // What went out of the record is taken off again, as far as it can be.
        if (sys::cut(*h, st.size))
            static_cast<void>(sys::syncData(*h));
        return false;
    }
    // Adds the new records alone, which is right as long as log_ already held what the file had
    // before st.size; a caller has to load first.
    log_.extend(records);
    readAt_.reset();
    if (sys::FileStatus now; sys::status(*h, now))
        readAt_ = now;
    return true;
}

std::vector<std::string> History::takeNotices() { return std::exchange(notices_, {}); }

void History::notice(std::string text) { notices_.push_back(std::move(text)); }

void History::cannotRecord(const std::string& why)
{
    // Compared with the last reason alone: a run of failures for one reason gives one notice,
    // until another reason or attach comes between.
    if (why == lastCannot_)
        return;
    lastCannot_ = why;
    notice("This change cannot be undone: " + why);
}

} // namespace aircraft
