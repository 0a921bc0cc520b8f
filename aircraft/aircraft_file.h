#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

// Position of a byte in an aircraft file; the first byte is position 1.
using Position = std::int64_t;

// The one open aircraft file. Reads are served from a copy of the file's
// first bytes (every landmark and field lies there); writes go straight to
// the operating system and keep that copy equal to the file.
class AircraftFile {
public:
    AircraftFile() = default;
    AircraftFile(const AircraftFile&) = delete;
    AircraftFile& operator=(const AircraftFile&) = delete;
    ~AircraftFile();

    // Opens an existing, non-empty regular file for reading and writing.
    // Never creates or truncates anything. Throws AircraftError.
    void open(const std::string& name);
    // Syncs what was written to disk and closes the file; does nothing when
    // none is open.
    // The file is closed even when the sync fails, which then throws.
    void closeAll();

    bool isOpen() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }
    // The file's length now, asked of the system (another program may
    // have changed it since it was opened).
    std::int64_t size() const;

    // Reads reaching past the end of the file yield zero bytes there.
    std::int16_t readInt16(Position p) const;
    std::int32_t readInt32(Position p) const;
    std::vector<std::uint8_t> readBytes(Position p, std::size_t n) const;

    // A write that would reach past the current end of the file is refused
    // whole. When a write returns, its bytes are with the operating system.
    void writeInt16(Position p, std::int16_t v);
    void writeInt32(Position p, std::int32_t v);
    void writeBytes(Position p, std::span<const std::uint8_t> bytes);

    // How many of the file's first bytes are held in memory.
    static constexpr std::size_t cachedBytes = 8192;

private:
    void readInto(Position p, std::span<std::uint8_t> out) const;
    void requireOpen() const;

    int fd_ = -1;
    std::string name_;
    std::vector<std::uint8_t> head_; // the file's first bytes, at most cachedBytes
    bool written_ = false; // since the open
};

} // namespace aircraft
