#pragma once

// The records of a history file, the one description of their format.
//
// A history file is a run of framed records, only ever appended to (or
// written anew whole, when it is compacted). A frame is the body's length
// and its CRC-32, four bytes each, then the body: one byte for the record's
// kind, then that kind's fields. Integers are little endian; a `u64` is 8
// bytes; bytes and texts are a u64 length, then the bytes. Places are a u64
// count, then per place its u64 position, its bytes before and its bytes
// after (as many as before). A fingerprint is its u64 size, then 32 bytes of
// SHA-256. Landmarks are four times a u64 position and a u8 found (the name's
// end, the flight model, the horsepower, the colour table).
//
// | kind | name    | fields                                                       |
// |------|---------|--------------------------------------------------------------|
// | 1    | path    | text path (format 1: the first record; read, never written)  |
// | 2    | base    | places whose bytes are as the file held them before its first change |
// | 3    | begin   | u64 id, u8 step, u64 of, u64 when, text program, places, u64 count, then per row text field, text before, text after (a change without proof) |
// | 4    | done    | u64 id: that change was written whole                        |
// | 5    | dropped | u64 id: that change was taken back, or never written          |
// | 6    | file    | u32 format, text path, u64 device, u64 file: whose history this is; the first record of format 2, and again whenever the file is renamed or replaced |
// | 7    | change  | as begin, then fingerprints before and after, then the landmarks the change was written in |
// | 8    | summary | only in the summary beside a history: u64 device, u64 file of the history file; u64 length, u64 last, u32 sum: the length read and where its last frame begins, and that frame's checksum; u64 owner: where the newest path or file record begins; u8 cut short, u64 where its change begins; u64 next id; u64 count, then per change done u8 step and, as varints (7 bits a byte, low first) of its difference from the change done before it (modulo 2^64), its id and where its record begins, then its id less `of` for an undo or redo, `of` for another step |
// | 9    | settled | only in the list of settled histories in the state folder: u64 count, then per history u64 the hash its name begins with, u64 device, u64 file, u64 length, u64 time written (as the system tells them) |
// | 10   | identities | only at the head of the list of identities in the state folder: u64 how many entries it was made with. After it, unframed, 32 bytes per history: u64 device, u64 file of an aircraft file its file records name, u64 the hash its name begins with, u32 which name of that hash it has (0 for the first), u32 0 |
//
// A history of format 1 (before the file record and the proofs) is read as
// it stands; what is written now is format 2.

#include "aircraft_file.h"
#include "fingerprint.h"
#include "landmarks.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace aircraft {

inline constexpr std::uint32_t historyFormat = 2;

// A row a change wrote, as its display shows it.
struct FieldChange {
    std::string field;
    std::string before;
    std::string after;
};

enum class Step : std::uint8_t { change = 1, undo = 2, redo = 3, revert = 4 };

// What proves a change's file: the file before and after it, and where its
// landmarks were.
struct Proof {
    Fingerprint before;
    Fingerprint after;
    Landmarks landmarks;
};

struct Change {
    std::uint64_t id = 0;
    Step step = Step::change;
    std::uint64_t of = 0; // an undo or redo: the change it takes back or brings again
    std::int64_t when = 0; // seconds since 1970, UTC
    std::string program;
    std::vector<Place> places;
    std::vector<FieldChange> fields;
    std::optional<Proof> proof; // none in a history of format 1
};

// Whose history it is: the aircraft file's full name and its identity.
struct HistoryOwner {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const HistoryOwner&) const = default;
};

// A change done, as the history's log marks it: what undo and redo go by,
// and where its record lies in the history.
struct ChangeMark {
    std::uint64_t id = 0;
    Step step = Step::change;
    std::uint64_t of = 0;
    std::uint64_t at = 0; // where its record begins in the history
    bool operator==(const ChangeMark&) const = default;
};

// How far a history was read: its length, and the frame that ends there. A
// history that still holds that frame there holds what was read, as far as
// our programs leave a history (they only ever append to one, or write it
// anew).
struct ReadUpTo {
    std::uint64_t length = 0;
    std::uint64_t lastAt = 0;
    std::uint32_t lastSum = 0;
    bool operator==(const ReadUpTo&) const = default;
};

// A history's log without its changes, as read up to a length: kept beside
// the history so that an open need not read it whole.
struct HistorySummary {
    std::uint64_t device = 0; // the history file's identity
    std::uint64_t file = 0;
    ReadUpTo upTo;
    std::uint64_t ownerAt = 0; // the newest path or file record
    std::optional<std::uint64_t> interruptedAt; // the change cut short
    std::uint64_t nextId = 1;
    std::vector<ChangeMark> marks; // every change done, oldest first
    bool operator==(const HistorySummary&) const = default;
};

// A history as a fleet read found it: read whole and sound, with nothing
// cut short. While its file's status is the same, it need not be read again.
struct SettledHistory {
    std::uint64_t name = 0; // the hash its file's name begins with
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t length = 0;
    std::int64_t modified = 0;
    bool operator==(const SettledHistory&) const = default;
};

// A history file's name, as its parts: the hash of the aircraft file's full
// name, and which of the names of that hash it has (0 for the first; the
// others went to other files' histories first).
struct HistoryName {
    std::uint64_t hash = 0;
    std::uint32_t attempt = 0;
    bool operator==(const HistoryName&) const = default;
};

// A history as the list of identities names it: by the identity of an
// aircraft file its file records name.
struct ListedHistory {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    HistoryName name;
};

namespace record {

enum class Kind : std::uint8_t {
    path = 1,
    base = 2,
    begin = 3,
    done = 4,
    dropped = 5,
    file = 6,
    change = 7,
    summary = 8,
    settled = 9,
    identities = 10,
    last = identities,
};

// A frame's length and checksum, before its body.
inline constexpr std::size_t frameHead = 8;

// One record's body: its kind, and the fields after the kind's byte; and the
// checksum its frame gives it, which tells one record from another cheaply.
struct Body {
    Kind kind;
    std::span<const std::uint8_t> fields;
    std::uint32_t sum = 0;
};

// The framed record that starts at `at`, which then moves past it; none
// where what is there is no whole, sound frame.
[[nodiscard]] std::optional<Body> next(std::span<const std::uint8_t> bytes, std::size_t& at);
// How many bytes the frame whose head begins `bytes` takes, head and body;
// 0 when `bytes` is shorter than a head.
[[nodiscard]] std::size_t frameLength(std::span<const std::uint8_t> bytes);
// The checksum the head of a frame gives its body: at least a head.
[[nodiscard]] std::uint32_t checksum(std::span<const std::uint8_t> head);

// The records, framed.
[[nodiscard]] std::vector<std::uint8_t> file(const HistoryOwner& owner);
[[nodiscard]] std::vector<std::uint8_t> base(std::span<const Place> runs);
// A change with a proof as `change`, one without as `begin`.
[[nodiscard]] std::vector<std::uint8_t> change(const Change& c);
[[nodiscard]] std::vector<std::uint8_t> done(std::uint64_t id);
[[nodiscard]] std::vector<std::uint8_t> dropped(std::uint64_t id);
[[nodiscard]] std::vector<std::uint8_t> summary(const HistorySummary& s);
[[nodiscard]] std::vector<std::uint8_t> settled(std::span<const SettledHistory> histories);
// The size of an entry of the list of identities.
inline constexpr std::size_t listedSize = 32;
// The list of identities: its head, then each history's entry.
[[nodiscard]] std::vector<std::uint8_t> identities(std::span<const ListedHistory> histories);
// One entry, to append to a list whose head is sound.
[[nodiscard]] std::vector<std::uint8_t> listed(const ListedHistory& history);
// A sound list's head: where its entries begin, and how many it was made
// with.
struct IdentitiesHead {
    std::size_t entriesAt = 0;
    std::uint64_t madeWith = 0;
};
[[nodiscard]] std::optional<IdentitiesHead> identitiesHead(std::span<const std::uint8_t> list);
// How many whole entries a list of that length holds past its head.
[[nodiscard]] std::uint64_t entriesIn(std::size_t length, const IdentitiesHead& head);
// Any body framed, as next() reads it back: for tests and the fuzzer.
[[nodiscard]] std::vector<std::uint8_t> framed(Kind kind, std::span<const std::uint8_t> fields);

// The fields of a body read back; false where they are not sound.
[[nodiscard]] bool readPath(const Body& body, HistoryOwner& out);
[[nodiscard]] bool readFile(const Body& body, HistoryOwner& out);
[[nodiscard]] bool readBase(const Body& body, std::vector<Place>& out);
[[nodiscard]] bool readChange(const Body& body, Change& out);
[[nodiscard]] bool readId(const Body& body, std::uint64_t& out);
[[nodiscard]] bool readSummary(const Body& body, HistorySummary& out);
[[nodiscard]] bool readSettled(const Body& body, std::vector<SettledHistory>& out);
// The names the list's entries give the identity, in the list's order; a
// torn last entry is not read.
[[nodiscard]] std::vector<HistoryName> listedFor(std::span<const std::uint8_t> list, const IdentitiesHead& head,
                                                 std::uint64_t device, std::uint64_t file);

} // namespace record
} // namespace aircraft
