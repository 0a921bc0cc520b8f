#pragma once

#include "system_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

// Position of a byte in an aircraft file; the first byte is position 1.
using Position = std::int64_t;

// Bytes to put at a position.
struct Patch {
    Position at;
    std::vector<std::uint8_t> bytes;
};

// The bytes one place of a change held before it and holds after it.
struct Place {
    Position at = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// The one open aircraft file. Reads are served from a copy of the file's
// first bytes (every landmark and field lies there), taken at the open and
// again at refresh(); writes go straight to the operating system and keep
// that copy equal to the file.
class AircraftFile {
public:
    AircraftFile();
    AircraftFile(const AircraftFile&) = delete;
    AircraftFile& operator=(const AircraftFile&) = delete;
    ~AircraftFile();

    // How many of the file's first bytes are held in memory.
    static constexpr std::size_t cachedBytes = 8192;

    enum class Access { readWrite, readOnly };
    // Opens an existing, non-empty regular file. Never creates or truncates
    // anything, and reads or writes nothing that is not a regular file.
    // A file opened for reading only refuses every write. Throws
    // AircraftError.
    void open(const std::string& name, Access access = Access::readWrite);
    // Syncs what was written to disk and closes the file; does nothing when
    // none is open. The file is closed even when the sync fails, which then
    // throws. `synced`: a sync of many files at once brought it to disk
    // already.
    void closeAll(bool synced = false);
    // The open file while what was written to it may not be on disk yet,
    // for a sync of many files at once; none otherwise.
    [[nodiscard]] std::optional<sys::Handle> unsynced() const;
    // Reads the file's first bytes again, for a page that shows the file as
    // it is now. Throws AircraftError when the read fails.
    void refresh();
    // After another program put a new file at the name (a save by
    // replacement): opens the file the name leads to now, with the checks of
    // open(), and from then on reads and writes it. What was written to the
    // file replaced is synced first; returns why that failed, if it did.
    // Throws AircraftError, with the file replaced still the open one, when
    // the new file cannot be opened.
    [[nodiscard]] std::optional<std::string> reopen();
    // What the name leads to now: the file opened, another one put in its
    // place, or nothing.
    enum class AtName { opened, another, nothing };
    [[nodiscard]] AtName atName() const;

    [[nodiscard]] bool isOpen() const { return handle_ != noHandle; }
    [[nodiscard]] bool isWritable() const { return isOpen() && access_ == Access::readWrite; }
    // As chosen: a name relative to the current folder, in the system's bytes.
    [[nodiscard]] const std::string& name() const { return name_; }
    // A name that leads to the open file itself until it is closed or
    // reopened, whatever its own name's bytes (for a watcher that can take
    // only names it can spell); empty where the system has none.
    [[nodiscard]] std::string nameOfOpenFile() const;
    // The file's length now, asked of the system (another program may
    // have changed it since it was opened).
    [[nodiscard]] std::int64_t size() const;
    // Its length when it was opened, which its first bytes were read at.
    [[nodiscard]] std::int64_t sizeWhenOpened() const { return opened_.size; }
    // Which file it is on its file system (see sys::FileStatus::sameFile).
    [[nodiscard]] const sys::FileStatus& identity() const { return opened_; }
    // Whether the name led straight to the file, with no link at its last step.
    [[nodiscard]] bool reachedDirectly() const { return direct_; }

    // Reads reaching past the end of the file yield zero bytes there; a read
    // the system refuses throws AircraftError.
    [[nodiscard]] std::int16_t readInt16(Position p) const;
    [[nodiscard]] std::int32_t readInt32(Position p) const;
    [[nodiscard]] std::vector<std::uint8_t> readBytes(Position p, std::size_t n) const;
    // The first cachedBytes bytes as the reads above see them, zeros past
    // the file's end: to look through without a copy, while the file stays
    // open (a refresh or a write changes them in place).
    [[nodiscard]] std::span<const std::uint8_t> firstBytes() const;

    // Writes every patch, or none, without recording it (a Session records
    // it): prepare() and put() under a ChangeLock.
    void write(std::span<const Patch> patches);

    // While it lives, our other writers of the file (in this process or
    // another) wait: each change reads, checks and writes under it.
    class ChangeLock {
    public:
        explicit ChangeLock(const AircraftFile& file);
        // Without waiting: held() tells whether no other writer held it.
        ChangeLock(const AircraftFile& file, std::try_to_lock_t);
        ~ChangeLock();
        [[nodiscard]] bool held() const { return held_; }
        ChangeLock(const ChangeLock&) = delete;
        ChangeLock& operator=(const ChangeLock&) = delete;

    private:
        const AircraftFile& file_;
        bool held_;
    };

    // The places the patches write (neighbouring bytes together, later
    // patches winning where they overlap), each with the bytes the file
    // holds there now. Refused whole, throwing AircraftError, when the file
    // was opened for reading only, the name no longer leads to the file that
    // was opened (deleted, or replaced by another), this user may no longer
    // write to it, or any byte lies past its current end.
    [[nodiscard]] std::vector<Place> prepare(std::span<const Patch> patches) const;
    // Refused, throwing AircraftError as prepare() refuses it, where a byte
    // of the patches lies past the end of the file at `size` bytes.
    void requireWithin(std::span<const Patch> patches, std::int64_t size) const;
    // Puts each place's after-bytes as a write of its own, and nothing
    // between them; the file is never made longer than `end`, its length
    // when the change began, nor than another program left it. The length
    // is asked just before each write and after it. A write the system
    // refuses part way, or a file cut short meanwhile so that a place no
    // longer lies whole in it, is undone: what our writes added past the new
    // end is taken off again and the rest gets its before-bytes back. The
    // error says what the file holds then, and its wrote() tells it too.
    void put(std::span<const Place> places, std::int64_t end);

private:
    static constexpr sys::Handle noHandle = -1;
    void requireOpen() const;
    void requireWritable() const;
    void requireSameFile() const;
    void loadHead(std::int64_t size);
    void readInto(Position p, std::span<std::uint8_t> out) const;
    [[nodiscard]] std::size_t putBytes(std::span<const std::uint8_t> bytes, Position at);
    [[noreturn]] void putBack(std::span<const Place> places, std::int64_t length, const std::string& what);
    [[nodiscard]] std::int64_t lengthNow() const;
    void keepInHead(std::span<const std::uint8_t> bytes, Position at);

    sys::Handle handle_ = noHandle;
    sys::FileStatus opened_; // the identity of the file the name led to at the open
    std::string name_;
    Access access_ = Access::readWrite;
    std::array<std::uint8_t, cachedBytes> head_; // the file's first bytes, then zeros; filled by each open
    std::size_t held_ = 0; // how many of head_'s bytes are the file's
    bool written_ = false; // since the open
    bool direct_ = false;
};

// The n bytes at p as the file will hold them once the patches are written,
// later patches winning where they overlap; nothing is written.
[[nodiscard]] std::vector<std::uint8_t> bytesOnceWritten(const AircraftFile& file, std::span<const Patch> patches,
                                                         Position p, std::size_t n);

} // namespace aircraft
