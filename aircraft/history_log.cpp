/*
 * Replays a history's records into a log of the changes done, what undo and redo take next, and
 * the change cut short. extend() hands each record to apply(); a change waits in pending_ until
 * its done record takes it through markDone() to the marks, the undo stacks and the decoded
 * changes, which are keyed by where their records begin. A log resumed from a summary has only
 * marks at first: unread() names the changes still needed and keep() takes them in. compacted()
 * writes a shorter history together with its log.
 */
#include "history_log.h"

#include <algorithm>
#include <string>
#include <utility>

namespace aircraft {

std::size_t HistoryLog::read(std::span<const std::uint8_t> bytes)
{
    *this = HistoryLog();
    whole_ = true;
    return extend(bytes);
}

std::size_t HistoryLog::extend(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t next = at;
        const std::optional<record::Body> body = record::next(bytes, next);
        // record::next moves only the copy, so when a frame is broken or refused, `at` still marks
        // the end of the last record taken.
        if (!body || !apply(*body, upTo_.length))
            return at;
        // The right side is worked out before the assignment, so the old length becomes lastAt:
        // from length 100, a frame of 30 bytes gives length 130 and lastAt 100.
        upTo_ = {upTo_.length + (next - at), upTo_.length, body->sum};
        at = next;
    }
}

bool HistoryLog::apply(const record::Body& body, std::uint64_t at)
{
    using enum record::Kind;
    // The first record says whose history it is; a path only ever comes
    // first, a file record first or whenever the file was renamed or replaced.
    if (isEmpty() ? body.kind != path && body.kind != file : body.kind == path)
        return false;
    switch (body.kind) {
    case path:
    case file:
        if (!(body.kind == path ? record::readPath(body, owner_) : record::readFile(body, owner_)))
            return false;
        ownerAt_ = at;
        return true;
    case base: {
        std::vector<Place> runs;
        if (!record::readBase(body, runs))
            return false;
        for (const Place& run : runs)
            addBase(run);
        return true;
    }
    case begin:
    case change: {
        Change c;
        if (!record::readChange(body, c))
            return false;
        begun(std::move(c), at);
        return true;
    }
    case done:
    case dropped: {
        std::uint64_t id = 0;
        if (!record::readId(body, id))
            return false;
        // An id other than the pending one's changes nothing, yet the record is accepted and the
        // reading goes on.
        if (body.kind == done)
            markDone(id);
        else if (pending_ && pending_->id == id)
            pending_.reset();
        return true;
    }
    case summary:
    case settled:
    case identities: return false; // never in a history
    }
    return false;
}

void HistoryLog::begun(Change c, std::uint64_t at)
{
    // Raised as soon as a change is begun, so that the id of one later dropped is not given out
    // again.
    nextId_ = std::max(nextId_, c.id + 1);
    pending_ = std::move(c);
    pendingAt_ = at;
}

void HistoryLog::addBase(const Place& p)
{
    // Only a log read whole knows every change, and so the first bytes of each place.
    if (whole_)
        for (std::size_t i = 0; i < p.before.size(); ++i)
            base_.try_emplace(p.at + static_cast<Position>(i), p.before[i]); // no node made for a byte already there
}

namespace {

// What undo and redo take next, after the change of the mark.
void follow(const ChangeMark& m, std::vector<std::uint64_t>& applied, std::vector<std::uint64_t>& undone)
{
    // The stacks hold the ids of the changes themselves, not those of undos or redos. After
    // changes 1 and 2, an undo of 2 leaves 1 applied and 2 undone; a redo moves 2 back, while a
    // new change empties undone.
    switch (m.step) {
    case Step::change:
    case Step::revert:
        applied.push_back(m.id);
        undone.clear();
        break;
    case Step::undo:
        if (!applied.empty() && applied.back() == m.of) {
            applied.pop_back();
            undone.push_back(m.of);
        }
        break;
    case Step::redo:
        if (!undone.empty() && undone.back() == m.of) {
            undone.pop_back();
            applied.push_back(m.of);
        }
        break;
    }
}

const ChangeMark* findMark(const std::vector<ChangeMark>& marks, std::uint64_t id)
{
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        if (it->id == id && (it->step == Step::change || it->step == Step::revert))
            return &*it;
    return nullptr;
}

} // namespace

void HistoryLog::markDone(std::uint64_t id)
{
    if (!pending_ || pending_->id != id)
        return;
    const ChangeMark mark{id, pending_->step, pending_->of, pendingAt_};
    // Must come before the move below empties pending_. Only changes done count, in their order,
    // and the earliest byte stays: 5 changed to 7 and then 7 to 9 at one position leaves 5 in
    // base_.
    for (const Place& p : pending_->places)
        addBase(p);
    hold(pendingAt_, std::move(*pending_));
    pending_.reset();
    follow(mark, applied_, undone_);
    marks_.push_back(mark);
}

HistorySummary HistoryLog::summary() const
{
    // device and file stay 0 here: the log holds the aircraft file's identity, not the history
    // file's.
    HistorySummary s;
    s.upTo = upTo_;
    s.ownerAt = ownerAt_;
    if (pending_)
        s.interruptedAt = pendingAt_;
    s.nextId = nextId_;
    s.marks = marks_;
    return s;
}

HistoryLog HistoryLog::resumed(HistorySummary s, const HistoryOwner& owner, std::optional<Change> interrupted)
{
    // Unlike read(), this does not set whole_, as a summary brings no base bytes. The stacks are
    // not in the summary either; follow() rebuilds them from the marks, which must be in order.
    HistoryLog log;
    log.upTo_ = s.upTo;
    log.owner_ = owner;
    log.ownerAt_ = s.ownerAt;
    log.marks_ = std::move(s.marks);
    log.applied_.reserve(log.marks_.size());
    for (const ChangeMark& m : log.marks_)
        follow(m, log.applied_, log.undone_);
    log.pending_ = std::move(interrupted);
    log.pendingAt_ = s.interruptedAt.value_or(0);
    log.nextId_ = s.nextId;
    return log;
}

const ChangeMark* HistoryLog::toUndoMark() const
{
    return applied_.empty() ? nullptr : findMark(marks_, applied_.back());
}

const ChangeMark* HistoryLog::toRedoMark() const
{
    return undone_.empty() ? nullptr : findMark(marks_, undone_.back());
}

std::vector<ChangeMark> HistoryLog::unread() const
{
    std::vector<ChangeMark> out;
    // Two of these may be the same mark, as when the newest change is also the one to undo; it is
    // listed once.
    for (const ChangeMark* m : {newestMark(), toUndoMark(), toRedoMark()})
        if (m != nullptr && decoded(m) == nullptr && std::find(out.begin(), out.end(), *m) == out.end())
            out.push_back(*m);
    return out;
}

bool HistoryLog::keep(const ChangeMark& mark, const record::Body& body)
{
    Change c;
    // A body that is not the record the mark speaks of is refused before it can be held under
    // mark.at.
    if (!record::readChange(body, c) || c.id != mark.id || c.step != mark.step || c.of != mark.of)
        return false;
    hold(mark.at, std::move(c));
    return true;
}

namespace {

// The allocator's own bytes beside each block, and a map entry's links.
constexpr std::size_t besideBlock = 2 * sizeof(void*);
constexpr std::size_t mapLinks = 4 * sizeof(void*);

std::size_t block(std::size_t bytes) { return bytes == 0 ? 0 : bytes + besideBlock; }

std::size_t textMemory(const std::string& text)
{
    // A short text lies within the string itself.
    return text.capacity() > std::string().capacity() ? block(text.capacity() + 1) : 0;
}

// What a decoded change takes in memory: its map entry, its places' bytes
// and its rows' texts, each block with the allocator's bytes beside it.
std::size_t memoryOf(const Change& c)
{
    std::size_t n = block(mapLinks + sizeof(std::uint64_t) + sizeof(Change)) + textMemory(c.program)
                    + block(c.places.capacity() * sizeof(Place)) + block(c.fields.capacity() * sizeof(FieldChange));
    for (const Place& p : c.places)
        n += block(p.before.capacity()) + block(p.after.capacity());
    for (const FieldChange& f : c.fields)
        n += textMemory(f.field) + textMemory(f.before) + textMemory(f.after);
    return n;
}

} // namespace

void HistoryLog::hold(std::uint64_t at, Change c)
{
    // Measured before the move empties c. A change already held at that position is replaced, and
    // its share is taken off so that it is not counted twice.
    const std::size_t bytes = memoryOf(c);
    const auto [it, added] = changes_.try_emplace(at);
    if (!added)
        decodedMemory_ -= memoryOf(it->second);
    it->second = std::move(c);
    decodedMemory_ += bytes;
}

std::size_t HistoryLog::memory() const
{
    return block(marks_.capacity() * sizeof(ChangeMark))
           + block((applied_.capacity() + undone_.capacity()) * sizeof(std::uint64_t))
           + base_.size() * block(mapLinks + sizeof(std::pair<const Position, std::uint8_t>)) + decodedMemory_
           + (pending_ ? memoryOf(*pending_) : 0);
}

const Change* HistoryLog::decoded(const ChangeMark* mark) const
{
    if (!mark)
        return nullptr;
    const auto found = changes_.find(mark->at);
    return found == changes_.end() ? nullptr : &found->second;
}

std::vector<const Change*> HistoryLog::done() const
{
    std::vector<const Change*> out;
    for (const ChangeMark& m : marks_)
        if (const Change* c = decoded(&m))
            out.push_back(c);
    return out;
}

// Needs a log read whole, with base_ complete and the change of each mark decoded.
HistoryLog HistoryLog::compacted(std::size_t limit, std::vector<std::uint8_t>& bytes) const
{
    // The new history's log, read as it is written.
    HistoryLog out;
    out.whole_ = true;
    bytes.clear();
    const auto put = [&](const std::vector<std::uint8_t>& frame) {
        const std::uint64_t at = bytes.size();
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        out.upTo_ = {bytes.size(), at, record::checksum(frame)};
        return at;
    };
    out.owner_ = owner_;
    out.ownerAt_ = put(record::file(owner_));
    // The base as runs of neighbouring bytes.
    std::vector<Place> runs;
    for (const auto& [at, byte] : base_) {
        // Relies on base_ giving its positions in ascending order: bytes at 10, 11, 12 and 20
        // become a run of three at 10 and a run of one at 20.
        if (runs.empty() || runs.back().at + static_cast<Position>(runs.back().before.size()) != at)
            runs.push_back({at, {}, {}});
        runs.back().before.push_back(byte);
        runs.back().after.push_back(byte);
    }
    put(record::base(runs));
    // Copied entire, so the first bytes of a place outlast the changes left out below.
    out.base_ = base_;
    const std::vector<std::uint8_t> cutShort = pending_ ? record::change(*pending_) : std::vector<std::uint8_t>();

    // The newest changes, as many as fit.
    struct Kept {
        const Change* change;
        std::vector<std::uint8_t> record;
        std::vector<std::uint8_t> doneMark;
    };
    std::vector<Kept> kept;
    std::size_t size = bytes.size() + cutShort.size();
    for (auto it = marks_.rbegin(); it != marks_.rend(); ++it) {
        const Change* c = decoded(&*it);
        Kept k{c, record::change(*c), record::done(c->id)};
        // Stops at the first that does not fit, so those kept are an unbroken run up to the
        // newest. With 200 bytes taken, a limit of 1000 and 317 for each change with its mark, the
        // size goes to 517, then 834; 1151 is too much, so two are kept.
        if (size + k.record.size() + k.doneMark.size() > limit)
            break;
        size += k.record.size() + k.doneMark.size();
        kept.push_back(std::move(k));
    }
    bytes.reserve(size);
    // Oldest first, each begun and marked done as a read of them would.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        // put() runs before begun(), which thus gets the record's new position and not the one in
        // this log.
        out.begun(*it->change, put(it->record));
        put(it->doneMark);
        out.markDone(it->change->id);
    }
    // Comes last and without a done record, so that a read of the new history finds it pending
    // again.
    if (pending_)
        out.begun(*pending_, put(cutShort));
    return out;
}

} // namespace aircraft
