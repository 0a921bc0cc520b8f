#include "history_format.h"

#include "little_endian.h"

#include <algorithm>
#include <array>
#include <utility>

namespace aircraft::record {
namespace {

// No change comes near these; a record beyond them is damaged.
constexpr std::size_t maxPlaceBytes = 1 << 16;
constexpr std::size_t maxText = 1 << 16;
constexpr Position maxPosition = Position{1} << 40;

// CRC-32 (the polynomial of zip and PNG), eight bytes a step: table k gives
// a byte's remainder k bytes further on. Made when the program is built.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables crcTables()
{
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables crc = crcTables();

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t low = c ^ le32(p);
        const std::uint32_t high = le32(p + 4);
        c = crc[7][low & 0xFF] ^ crc[6][(low >> 8) & 0xFF] ^ crc[5][(low >> 16) & 0xFF] ^ crc[4][low >> 24]
            ^ crc[3][high & 0xFF] ^ crc[2][(high >> 8) & 0xFF] ^ crc[1][(high >> 16) & 0xFF] ^ crc[0][high >> 24];
    }
    for (; n > 0; --n, ++p)
        c = crc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    explicit Writer(Kind kind)
        : kind_(kind)
    {
    }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, low first, the high bit set on all but the last.
    void varint(std::uint64_t v)
    {
        for (; v >= 0x80; v >>= 7)
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    void raw(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void bytes(std::span<const std::uint8_t> b)
    {
        u64(b.size());
        raw(b);
    }
    void text(const std::string& s)
    {
        u64(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void places(std::span<const Place> places)
    {
        u64(places.size());
        for (const Place& p : places) {
            u64(static_cast<std::uint64_t>(p.at));
            bytes(p.before);
            bytes(p.after);
        }
    }
    void fingerprint(const Fingerprint& f)
    {
        u64(static_cast<std::uint64_t>(f.size));
        raw(f.hash);
    }
    [[nodiscard]] std::vector<std::uint8_t> framed() const { return record::framed(kind_, out_); }

private:
    Kind kind_;
    std::vector<std::uint8_t> out_;
};

// Reads fields; any read past their end or beyond the bounds fails them whole.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> fields)
        : in_(fields)
    {
    }
    [[nodiscard]] bool atEnd() const { return ok_ && at_ == in_.size(); }
    [[nodiscard]] bool ok() const { return ok_; }
    // What is left to read, all of which the caller then takes.
    std::span<const std::uint8_t> rest()
    {
        const auto left = ok_ ? in_.subspan(at_) : std::span<const std::uint8_t>();
        at_ = in_.size();
        return left;
    }
    std::uint8_t u8() { return need(1) ? in_[at_++] : 0; }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
    std::uint64_t u64() { return little(8); }
    std::vector<std::uint8_t> bytes(std::size_t max)
    {
        const std::uint64_t n = u64();
        if (n > max || !need(n))
            return {};
        return take(static_cast<std::size_t>(n));
    }
    std::string text()
    {
        auto b = bytes(maxText);
        return {b.begin(), b.end()};
    }
    bool places(std::vector<Place>& out)
    {
        const std::uint64_t n = u64();
        for (std::uint64_t i = 0; i < n && ok_; ++i) {
            Place p;
            p.at = static_cast<Position>(u64());
            p.before = bytes(maxPlaceBytes);
            p.after = bytes(maxPlaceBytes);
            if (!ok_ || p.at < 1 || p.at > maxPosition || p.before.size() != p.after.size())
                return false;
            out.push_back(std::move(p));
        }
        return ok_;
    }
    Fingerprint fingerprint()
    {
        Fingerprint f;
        f.size = static_cast<std::int64_t>(u64());
        if (need(f.hash.size())) {
            const auto b = take(f.hash.size());
            std::copy(b.begin(), b.end(), f.hash.begin());
        }
        return f;
    }

private:
    bool need(std::uint64_t n)
    {
        if (!ok_ || n > in_.size() - at_)
            ok_ = false;
        return ok_;
    }
    std::uint64_t little(int n)
    {
        if (!need(static_cast<std::uint64_t>(n)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(in_[at_++]) << (8 * i);
        return v;
    }
    std::vector<std::uint8_t> take(std::size_t n)
    {
        std::vector<std::uint8_t> out(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return out;
    }
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool validStep(std::uint8_t s) { return s >= 1 && s <= 4; }

// An undo or a redo names the change it takes back or brings again.
bool takesAnother(Step s) { return s == Step::undo || s == Step::redo; }

// A summary's marks, each as the summary writes it, in one pass over their
// bytes (they are most of a summary); false unless they are `count` marks
// that take every byte, each of a record that begins at most at `last`.
bool readMarks(std::span<const std::uint8_t> bytes, std::uint64_t count, std::uint64_t last,
               std::vector<ChangeMark>& out)
{
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    const auto varint = [&](std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64 && p != end; shift += 7) {
            const std::uint8_t b = *p++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    };
    if (count > bytes.size())
        return false;
    out.reserve(static_cast<std::size_t>(count));
    ChangeMark m;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0;
        std::uint64_t at = 0;
        std::uint64_t of = 0;
        if (p == end || !validStep(*p))
            return false;
        m.step = static_cast<Step>(*p++);
        if (!varint(id) || !varint(at) || !varint(of))
            return false;
        m.id += id;
        m.at += at;
        m.of = takesAnother(m.step) ? m.id - of : of;
        if (m.at > last)
            return false;
        out.push_back(m);
    }
    return p == end;
}

} // namespace

std::vector<std::uint8_t> framed(Kind kind, std::span<const std::uint8_t> fields)
{
    std::vector<std::uint8_t> f;
    f.reserve(frameHead + 1 + fields.size());
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::vector<std::uint8_t> body;
    body.reserve(1 + fields.size());
    body.push_back(static_cast<std::uint8_t>(kind));
    body.insert(body.end(), fields.begin(), fields.end());
    put32(static_cast<std::uint32_t>(body.size()));
    put32(crc32(body));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

std::size_t frameLength(std::span<const std::uint8_t> bytes)
{
    return bytes.size() < frameHead ? 0 : frameHead + le32(bytes.data());
}

std::uint32_t checksum(std::span<const std::uint8_t> head) { return le32(head.data() + 4); }

std::optional<Body> next(std::span<const std::uint8_t> bytes, std::size_t& at)
{
    if (at > bytes.size() || bytes.size() - at < frameHead)
        return std::nullopt;
    const std::uint32_t length = le32(bytes.data() + at);
    const std::uint32_t sum = le32(bytes.data() + at + 4);
    if (length == 0 || length > bytes.size() - at - frameHead)
        return std::nullopt;
    const auto body = bytes.subspan(at + frameHead, length);
    if (crc32(body) != sum || body[0] < 1 || body[0] > static_cast<std::uint8_t>(Kind::last))
        return std::nullopt;
    at += frameHead + length;
    return Body{static_cast<Kind>(body[0]), body.subspan(1), sum};
}

std::vector<std::uint8_t> file(const HistoryOwner& owner)
{
    Writer w(Kind::file);
    w.u32(historyFormat);
    w.text(owner.path);
    w.u64(owner.device);
    w.u64(owner.file);
    return w.framed();
}

std::vector<std::uint8_t> base(std::span<const Place> runs)
{
    Writer w(Kind::base);
    w.places(runs);
    return w.framed();
}

std::vector<std::uint8_t> change(const Change& c)
{
    Writer w(c.proof ? Kind::change : Kind::begin);
    w.u64(c.id);
    w.u8(static_cast<std::uint8_t>(c.step));
    w.u64(c.of);
    w.u64(static_cast<std::uint64_t>(c.when));
    w.text(c.program);
    w.places(c.places);
    w.u64(c.fields.size());
    for (const FieldChange& f : c.fields) {
        w.text(f.field);
        w.text(f.before);
        w.text(f.after);
    }
    if (c.proof) {
        w.fingerprint(c.proof->before);
        w.fingerprint(c.proof->after);
        for (std::size_t i = 0; i < landmarkCount; ++i) {
            w.u64(static_cast<std::uint64_t>(c.proof->landmarks.at[i]));
            w.u8(c.proof->landmarks.found[i] ? 1 : 0);
        }
    }
    return w.framed();
}

std::vector<std::uint8_t> done(std::uint64_t id)
{
    Writer w(Kind::done);
    w.u64(id);
    return w.framed();
}

std::vector<std::uint8_t> dropped(std::uint64_t id)
{
    Writer w(Kind::dropped);
    w.u64(id);
    return w.framed();
}

std::vector<std::uint8_t> summary(const HistorySummary& s)
{
    Writer w(Kind::summary);
    w.u64(s.device);
    w.u64(s.file);
    w.u64(s.upTo.length);
    w.u64(s.upTo.lastAt);
    w.u32(s.upTo.lastSum);
    w.u64(s.ownerAt);
    w.u8(s.interruptedAt ? 1 : 0);
    w.u64(s.interruptedAt.value_or(0));
    w.u64(s.nextId);
    w.u64(s.marks.size());
    // Each mark as it differs from the one before (the difference modulo
    // 2^64): ids and places grow by a little each.
    ChangeMark before;
    for (const ChangeMark& m : s.marks) {
        w.u8(static_cast<std::uint8_t>(m.step));
        w.varint(m.id - before.id);
        w.varint(m.at - before.at);
        w.varint(takesAnother(m.step) ? m.id - m.of : m.of);
        before = m;
    }
    return w.framed();
}

std::vector<std::uint8_t> settled(std::span<const SettledHistory> histories)
{
    Writer w(Kind::settled);
    w.u64(histories.size());
    for (const SettledHistory& h : histories) {
        w.u64(h.name);
        w.u64(h.device);
        w.u64(h.file);
        w.u64(static_cast<std::uint64_t>(h.length));
        w.u64(static_cast<std::uint64_t>(h.modified));
    }
    return w.framed();
}

// Each reader sets `out` only when the whole record is sound: a damaged
// record never clears whose history it is.
bool readPath(const Body& body, HistoryOwner& out)
{
    Reader r(body.fields);
    HistoryOwner read{r.text()};
    if (body.kind != Kind::path || !r.atEnd() || read.path.empty())
        return false;
    out = std::move(read);
    return true;
}

bool readFile(const Body& body, HistoryOwner& out)
{
    Reader r(body.fields);
    const std::uint32_t format = r.u32();
    HistoryOwner read;
    read.path = r.text();
    read.device = r.u64();
    read.file = r.u64();
    if (body.kind != Kind::file || format != historyFormat || !r.atEnd() || read.path.empty())
        return false;
    out = std::move(read);
    return true;
}

bool readBase(const Body& body, std::vector<Place>& out)
{
    Reader r(body.fields);
    return body.kind == Kind::base && r.places(out) && r.atEnd();
}

bool readChange(const Body& body, Change& out)
{
    if (body.kind != Kind::begin && body.kind != Kind::change)
        return false;
    Reader r(body.fields);
    out.id = r.u64();
    const std::uint8_t step = r.u8();
    out.of = r.u64();
    out.when = static_cast<std::int64_t>(r.u64());
    out.program = r.text();
    if (!validStep(step) || !r.places(out.places))
        return false;
    out.step = static_cast<Step>(step);
    const std::uint64_t fields = r.u64();
    for (std::uint64_t i = 0; i < fields && r.ok(); ++i) {
        FieldChange f;
        f.field = r.text();
        f.before = r.text();
        f.after = r.text();
        out.fields.push_back(std::move(f));
    }
    if (body.kind == Kind::change) {
        Proof p;
        p.before = r.fingerprint();
        p.after = r.fingerprint();
        for (std::size_t i = 0; i < landmarkCount; ++i) {
            p.landmarks.at[i] = static_cast<Position>(r.u64());
            p.landmarks.found[i] = r.u8() != 0;
        }
        out.proof = p;
    }
    return r.atEnd() && out.id != 0 && out.id != ~std::uint64_t{0};
}

bool readId(const Body& body, std::uint64_t& out)
{
    Reader r(body.fields);
    out = r.u64();
    return (body.kind == Kind::done || body.kind == Kind::dropped) && r.atEnd();
}

bool readSummary(const Body& body, HistorySummary& out)
{
    if (body.kind != Kind::summary)
        return false;
    Reader r(body.fields);
    HistorySummary s;
    s.device = r.u64();
    s.file = r.u64();
    s.upTo.length = r.u64();
    s.upTo.lastAt = r.u64();
    s.upTo.lastSum = r.u32();
    s.ownerAt = r.u64();
    const std::uint8_t cutShort = r.u8();
    const std::uint64_t cutShortAt = r.u64();
    if (cutShort != 0)
        s.interruptedAt = cutShortAt;
    s.nextId = r.u64();
    const std::uint64_t count = r.u64();
    // Every record it points to lies within what was read.
    const std::uint64_t last = s.upTo.lastAt;
    if (!r.ok() || cutShort > 1 || last >= s.upTo.length || s.ownerAt > last
        || (s.interruptedAt && *s.interruptedAt > last) || !readMarks(r.rest(), count, last, s.marks))
        return false;
    out = std::move(s);
    return true;
}

std::vector<std::uint8_t> identities(std::span<const ListedHistory> histories)
{
    Writer w(Kind::identities);
    w.u64(histories.size());
    std::vector<std::uint8_t> out = w.framed();
    for (const ListedHistory& h : histories) {
        const std::vector<std::uint8_t> entry = listed(h);
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

std::vector<std::uint8_t> listed(const ListedHistory& history)
{
    std::vector<std::uint8_t> out(listedSize);
    const std::span entry(out);
    putLittleEndian(entry.subspan(0, 8), static_cast<std::int64_t>(history.device));
    putLittleEndian(entry.subspan(8, 8), static_cast<std::int64_t>(history.file));
    putLittleEndian(entry.subspan(16, 8), static_cast<std::int64_t>(history.name.hash));
    putLittleEndian(entry.subspan(24, 4), history.name.attempt);
    return out;
}

std::optional<IdentitiesHead> identitiesHead(std::span<const std::uint8_t> list)
{
    std::size_t at = 0;
    const std::optional<Body> head = next(list, at);
    if (!head || head->kind != Kind::identities)
        return std::nullopt;
    Reader r(head->fields);
    const std::uint64_t madeWith = r.u64();
    if (!r.atEnd())
        return std::nullopt;
    return IdentitiesHead{at, madeWith};
}

std::uint64_t entriesIn(std::size_t length, const IdentitiesHead& head)
{
    return length > head.entriesAt ? (length - head.entriesAt) / listedSize : 0;
}

std::vector<HistoryName> listedFor(std::span<const std::uint8_t> list, const IdentitiesHead& head, std::uint64_t device,
                                   std::uint64_t file)
{
    std::vector<HistoryName> out;
    for (std::size_t at = head.entriesAt; at + listedSize <= list.size(); at += listedSize) {
        const std::uint8_t* p = list.data() + at;
        if (le64(p) == device && le64(p + 8) == file && le32(p + 28) == 0)
            out.push_back({le64(p + 16), le32(p + 24)});
    }
    return out;
}

bool readSettled(const Body& body, std::vector<SettledHistory>& out)
{
    Reader r(body.fields);
    const std::uint64_t count = r.u64();
    constexpr std::size_t each = std::size_t{5} * 8;
    if (body.kind != Kind::settled || !r.ok() || count != (body.fields.size() - 8) / each
        || (body.fields.size() - 8) % each != 0)
        return false;
    std::vector<SettledHistory> read(static_cast<std::size_t>(count));
    for (SettledHistory& h : read) {
        h.name = r.u64();
        h.device = r.u64();
        h.file = r.u64();
        h.length = static_cast<std::int64_t>(r.u64());
        h.modified = static_cast<std::int64_t>(r.u64());
    }
    if (!r.atEnd())
        return false;
    out = std::move(read);
    return true;
}

} // namespace aircraft::record
