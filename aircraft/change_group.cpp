#include "change_group.h"

#include "system_file.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace aircraft {
namespace {

// An open file, and the file system it lies on.
struct OnDevice {
    sys::Handle handle;
    std::uint64_t device;
};

// One sync for all the files, where they are more than one and lie on one
// file system that the system syncs whole; false when each is to be synced
// on its own.
bool syncedAtOnce(std::span<const OnDevice> files)
{
    if (files.size() < 2)
        return false;
    for (const OnDevice& f : files.subspan(1))
        if (f.device != files.front().device)
            return false;
    return sys::syncFileSystem(files.front().handle);
}

// Handles kept for what the process has open besides, and for those a
// change opens for a moment.
constexpr std::size_t otherHandles = 64;

} // namespace

ChangeGroup::ChangeGroup()
{
    const std::size_t open = sys::openFilesAtMost();
    size_ = std::clamp<std::size_t>(open > otherHandles ? (open - otherHandles) / 2 : 1, 1, most);
}

Session& ChangeGroup::next()
{
    // Of the sessions held, only the one handed out last has changed since:
    // those before it are done with until the group is written.
    if (!sessions_.empty()) {
        if (!sessions_.back()->file_.isOpen())
            sessions_.pop_back();
        else
            logMemory_ += sessions_.back()->history_.log().memory();
    }
    if (sessions_.size() >= size_ || logMemory_ >= mostLogMemory)
        write();
    // Made as a Session on the stack is: the bytes an open fills are not cleared first.
    sessions_.push_back(std::make_unique_for_overwrite<Session>());
    sessions_.back()->group_ = this;
    return *sessions_.back();
}

void ChangeGroup::lock(Session& session)
{
    const sys::FileStatus& id = session.file_.identity();
    const bool twice = std::any_of(sessions_.begin(), sessions_.end(), [&](const std::unique_ptr<Session>& s) {
        return s.get() != &session && s->file_.isOpen() && s->file_.identity().sameFile(id);
    });
    if (!twice) {
        session.lock_.emplace(session.file_, std::try_to_lock);
        if (session.lock_->held())
            return;
        session.lock_.reset();
    }
    write(&session);
    session.lock_.emplace(session.file_);
}

void ChangeGroup::write() { write(nullptr); }

void ChangeGroup::write(const Session* opening)
{
    std::vector<Session*> held;
    for (const std::unique_ptr<Session>& s : sessions_)
        if (s->held_)
            held.push_back(s.get());
    // Every record on disk before any file is touched.
    std::vector<OnDevice> files;
    for (const Session* s : held)
        if (const auto h = s->history_.unsynced())
            files.push_back({h->handle, h->device});
    const bool recordsSynced = syncedAtOnce(files);
    std::vector<Written> done(held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        try {
            held[i]->writeHeld(recordsSynced);
        } catch (const AircraftError& e) {
            done[i].failed = e;
        }
    }
    // Then every file on disk before it is told written: each lies where it
    // was opened.
    files.clear();
    for (const Session* s : held)
        if (const auto h = s->file_.unsynced())
            files.push_back({*h, s->file_.identity().device});
    const bool filesSynced = syncedAtOnce(files);
    for (std::size_t i = 0; i < held.size(); ++i) {
        try {
            held[i]->close(filesSynced);
        } catch (const AircraftError& e) {
            if (!done[i].failed)
                done[i].failed = e;
        }
        done[i].notices = held[i]->takeNotices();
    }
    written_.insert(written_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    // Every session but the one opening now is done with.
    std::erase_if(sessions_, [&](const std::unique_ptr<Session>& s) { return s.get() != opening; });
    logMemory_ = 0; // the one opening is counted once it is done with
}

std::vector<ChangeGroup::Written> ChangeGroup::takeWritten() { return std::exchange(written_, {}); }

} // namespace aircraft
