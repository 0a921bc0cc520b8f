#include "history_format.h"

#include <array>
#include <utility>

namespace aircraft::record {
namespace {

constexpr std::size_t frameHead = 8;
// No change comes near these; a record beyond them is damaged.
constexpr std::size_t maxPlaceBytes = 1 << 16;
constexpr std::size_t maxText = 1 << 16;
constexpr Position maxPosition = Position{1} << 40;

std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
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

std::optional<Body> next(std::span<const std::uint8_t> bytes, std::size_t& at)
{
    if (at > bytes.size() || bytes.size() - at < frameHead)
        return std::nullopt;
    std::uint32_t length = 0;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        length |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        sum |= static_cast<std::uint32_t>(bytes[at + 4 + i]) << (8 * i);
    }
    if (length == 0 || length > bytes.size() - at - frameHead)
        return std::nullopt;
    const auto body = bytes.subspan(at + frameHead, length);
    if (crc32(body) != sum || body[0] < 1 || body[0] > 7)
        return std::nullopt;
    at += frameHead + length;
    return Body{static_cast<Kind>(body[0]), body.subspan(1)};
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

} // namespace aircraft::record
