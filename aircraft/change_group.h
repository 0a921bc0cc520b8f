#pragma once

// Many files changed in one run, at the cost of a few syncs for them all
// rather than two a file. Each file's change is all or nothing and recorded
// in its own history, as one Session's is; only the order differs. Each
// session of the group takes its file's lock as it opens and keeps it; a
// change is held once its record is appended, unsynced. Writing the group
// then brings every held record to disk in one sync, writes each file and
// marks its change done, and brings every file to disk in one sync (one
// sync of their file system, where the system has one; else one a file).
// So a
// file's record is on disk before its bytes are touched, and a kill at any
// point leaves each change untouched, whole, or cut short with its record
// on disk: the next open deals with each as with any change cut short.
//
// The group never waits for a lock while it holds others (another run may
// hold that one and wait for one of ours): it is written first. It is
// written first too when it is full, or when a session opens a file it
// holds already. It holds at most `most` files, and fewer where the process
// may open fewer or their histories' logs take much memory.

#include "error.h"
#include "session.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace aircraft {

class ChangeGroup {
public:
    // Files at once, two handles each while a change is held.
    static constexpr std::size_t most = 256;
    // The memory their histories' logs take at once (HistoryLog::memory).
    // A log read from the history's end is small, 40 bytes a change: some
    // 100 KB for a history near its bound, so that 256 such files go at once.
    // One that holds every change decoded (the history read whole, where it
    // had no summary, or just compacted) takes two to three times the
    // history's length: some 20 files near their bound go at once.
    static constexpr std::size_t mostLogMemory = std::size_t{64} << 20;

    ChangeGroup();
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;

    // A new session of the group, for the next file, to open and change as
    // any other. The group is written first when it is full. The session
    // handed out before it, if closed meanwhile, is done with.
    Session& next();
    // Writes every change held, and closes their sessions.
    void write();

    // What writing a held change came to: its notices, and why it failed.
    struct Written {
        std::vector<std::string> notices;
        std::optional<AircraftError> failed;
    };
    // One for each change written since the last call, in the order they
    // were held.
    [[nodiscard]] std::vector<Written> takeWritten();

private:
    friend class Session;
    // Takes the lock of the file the session opened, without waiting while
    // other files are held.
    void lock(Session& session);
    void write(const Session* opening);

    std::size_t size_ = most; // files at most
    std::vector<std::unique_ptr<Session>> sessions_;
    std::size_t logMemory_ = 0; // the logs of the sessions before the last, as they were held
    std::vector<Written> written_;
};

} // namespace aircraft
