#include "history_log.h"

#include <algorithm>

namespace aircraft {

std::size_t HistoryLog::read(std::span<const std::uint8_t> bytes)
{
    *this = HistoryLog();
    return extend(bytes);
}

std::size_t HistoryLog::extend(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t next = at;
        const std::optional<record::Body> body = record::next(bytes, next);
        if (!body || !apply(*body))
            return at;
        at = next;
    }
}

bool HistoryLog::apply(const record::Body& body)
{
    using enum record::Kind;
    // The first record says whose history it is; a path only ever comes
    // first, a file record first or whenever the file was renamed or replaced.
    if (isEmpty() ? body.kind != path && body.kind != file : body.kind == path)
        return false;
    switch (body.kind) {
    case path: return record::readPath(body, owner_);
    case file: return record::readFile(body, owner_);
    case base: {
        std::vector<Place> runs;
        if (!record::readBase(body, runs))
            return false;
        for (const Place& run : runs)
            for (std::size_t i = 0; i < run.before.size(); ++i)
                base_.emplace(run.at + static_cast<Position>(i), run.before[i]);
        return true;
    }
    case begin:
    case change: {
        Change c;
        if (!record::readChange(body, c))
            return false;
        nextId_ = std::max(nextId_, c.id + 1);
        pending_ = std::move(c);
        return true;
    }
    case done:
    case dropped: {
        std::uint64_t id = 0;
        if (!record::readId(body, id))
            return false;
        if (body.kind == done)
            markDone(id);
        else if (pending_ && pending_->id == id)
            pending_.reset();
        return true;
    }
    }
    return false;
}

void HistoryLog::markDone(std::uint64_t id)
{
    if (!pending_ || pending_->id != id)
        return;
    Change c = std::move(*pending_);
    pending_.reset();
    for (const Place& p : c.places)
        for (std::size_t i = 0; i < p.before.size(); ++i)
            base_.emplace(p.at + static_cast<Position>(i), p.before[i]);
    switch (c.step) {
    case Step::change:
    case Step::revert:
        applied_.push_back(c.id);
        undone_.clear();
        break;
    case Step::undo:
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

std::vector<std::uint8_t> HistoryLog::compacted(std::size_t limit) const
{
    std::vector<std::uint8_t> out = record::file(owner_);
    // The base as runs of neighbouring bytes.
    std::vector<Place> runs;
    for (const auto& [at, byte] : base_) {
        if (runs.empty() || runs.back().at + static_cast<Position>(runs.back().before.size()) != at)
            runs.push_back({at, {}, {}});
        runs.back().before.push_back(byte);
        runs.back().after.push_back(byte);
    }
    const auto baseRecord = record::base(runs);
    out.insert(out.end(), baseRecord.begin(), baseRecord.end());
    const std::vector<std::uint8_t> cutShort = pending_ ? record::change(*pending_) : std::vector<std::uint8_t>();

    // The newest changes, as many as fit, oldest first.
    std::vector<std::vector<std::uint8_t>> kept;
    std::size_t size = out.size() + cutShort.size();
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        auto records = record::change(*it);
        const auto doneMark = record::done(it->id);
        records.insert(records.end(), doneMark.begin(), doneMark.end());
        if (size + records.size() > limit)
            break;
        size += records.size();
        kept.push_back(std::move(records));
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    out.insert(out.end(), cutShort.begin(), cutShort.end());
    return out;
}

} // namespace aircraft
