#pragma once

#include "system_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

// Position of a byte in an aircraft file; the first byte is position 1.
using Position = std::int64_t;

// Bytes to put at a position.
struct Patch {
    Position at;
    std::vector<std::uint8_t> bytes;
};

// The one open aircraft file. Reads are served from a copy of the file's
// first bytes (every landmark and field lies there), taken at the open and
// again at refresh(); writes go straight to the operating system and keep
// that copy equal to the file.
class AircraftFile {
public:
    AircraftFile() = default;
    AircraftFile(const AircraftFile&) = delete;
    AircraftFile& operator=(const AircraftFile&) = delete;
    ~AircraftFile();

    enum class Access { readWrite, readOnly };
    // Opens an existing, non-empty regular file. Never creates or truncates
    // anything, and reads or writes nothing that is not a regular file.
    // A file opened for reading only refuses every write. Throws
    // AircraftError.
    void open(const std::string& name, Access access = Access::readWrite);
    // Syncs what was written to disk and closes the file; does nothing when
    // none is open. The file is closed even when the sync fails, which then
    // throws.
    void closeAll();
    // Reads the file's first bytes again, for a page that shows the file as
    // it is now. Throws AircraftError when the read fails.
    void refresh();

    [[nodiscard]] bool isOpen() const { return handle_ != noHandle; }
    [[nodiscard]] bool isWritable() const { return isOpen() && access_ == Access::readWrite; }
    // As chosen: a name relative to the current folder, in the system's bytes.
    [[nodiscard]] const std::string& name() const { return name_; }
    // The file's length now, asked of the system (another program may
    // have changed it since it was opened).
    [[nodiscard]] std::int64_t size() const;
    // Its length when it was opened, which its first bytes were read at.
    [[nodiscard]] std::int64_t sizeWhenOpened() const { return opened_.size; }

    // Reads reaching past the end of the file yield zero bytes there; a read
    // the system refuses throws AircraftError.
    [[nodiscard]] std::int16_t readInt16(Position p) const;
    [[nodiscard]] std::int32_t readInt32(Position p) const;
    [[nodiscard]] std::vector<std::uint8_t> readBytes(Position p, std::size_t n) const;

    // Writes every patch, or none: all of them go out in one write over the
    // span they cover, the bytes between them as the file holds them now.
    // Refused whole, throwing AircraftError, when any byte lies past the
    // file's current end, or when the name no longer leads to the file that
    // was opened (deleted, or replaced by another). A write the system
    // refuses part way, or a file cut short meanwhile, is undone; the error
    // says whether that worked. Later patches win where they overlap.
    void write(std::span<const Patch> patches);
    void writeInt16(Position p, std::int16_t v);
    void writeInt32(Position p, std::int32_t v);
    void writeBytes(Position p, std::span<const std::uint8_t> bytes);

    // How many of the file's first bytes are held in memory.
    static constexpr std::size_t cachedBytes = 8192;

private:
    static constexpr sys::Handle noHandle = -1;
    void requireOpen() const;
    void requireWritable() const;
    void requireSameFile() const;
    void loadHead(std::int64_t size);
    void readInto(Position p, std::span<std::uint8_t> out) const;
    [[nodiscard]] std::size_t put(std::span<const std::uint8_t> bytes, Position at);
    void keepInHead(std::span<const std::uint8_t> bytes, Position at);

    sys::Handle handle_ = noHandle;
    sys::FileStatus opened_; // the identity of the file the name led to at the open
    std::string name_;
    Access access_ = Access::readWrite;
    std::vector<std::uint8_t> head_; // the file's first bytes, at most cachedBytes
    bool written_ = false; // since the open
};

} // namespace aircraft
