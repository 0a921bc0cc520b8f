// An aircraft file and a sequence of writes, both taken from the input:
//
//   count, then count % 16 writes, then the file's bytes;
//   a write is a selector, a length and length % 32 bytes of entry text;
//   the selector modulo (rows + 1) picks a field row, or the name after the last row.
//
// The landmarks are located once, as a page does when it is prepared. After
// each write, the file keeps its length and every byte outside the places
// that write covers is unchanged; a write that raises AircraftError changes
// nothing at all; and what the core reads is what the file holds.

#include "aircraft_file.h"
#include "error.h"
#include "fuzz_support.h"
#include "layout.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace aircraft;

namespace {

struct Write {
    std::size_t row; // fieldSpecs.size() for the name
    std::string text;
};

struct Input {
    std::vector<Write> writes;
    std::span<const std::uint8_t> file;
};

Input decode(std::span<const std::uint8_t> data)
{
    Input in;
    std::size_t i = 0;
    int count = data.empty() ? 0 : data[i++] % 16;
    for (; count > 0 && i + 2 <= data.size(); --count) {
        std::size_t row = data[i] % (fieldSpecs.size() + 1);
        std::size_t length = std::min<std::size_t>(data[i + 1] % 32, data.size() - i - 2);
        const char* text = reinterpret_cast<const char*>(data.data() + i + 2);
        in.writes.push_back({row, std::string(text, length)});
        i += 2 + length;
    }
    in.file = data.subspan(i);
    return in;
}

// 1-based first and last positions a write may change.
struct Range {
    Position first, last;
};

std::vector<Range> covered(const FieldSpec& field, const Landmarks& at)
{
    std::vector<Range> out;
    auto add = [&](const FieldSpec& f) {
        Position width = f.width == Width::int16 ? 2 : 4;
        for (int place = 0; place < f.places; ++place) {
            Position p = fieldPosition(f, at, place);
            out.push_back({p, p + width - 1});
        }
    };
    add(field);
    for (const FieldSpec& f : fieldSpecs)
        if (f.with == field.id)
            add(f);
    return out;
}

// Applies the write; returns the places it may have changed, or nothing
// when it was refused.
std::vector<Range> apply(AircraftFile& file, const NameField& name, const Landmarks& at, const Write& w)
{
    try {
        if (w.row == fieldSpecs.size()) {
            writeName(file, name, w.text);
            return {{NameField::start, name.nameEnd}};
        }
        writeEntry(file, at, fieldSpecs[w.row], w.text);
        return covered(fieldSpecs[w.row], at);
    } catch (const AircraftError&) {
        return {};
    }
}

bool inside(const std::vector<Range>& ranges, Position p)
{
    for (const Range& r : ranges)
        if (p >= r.first && p <= r.last)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile memory;
    Input in = decode({data, size});
    if (in.file.empty())
        return 0; // opening an empty file is refused; fuzz_layout checks that
    memory.fill(in.file);

    AircraftFile file;
    file.open(memory.name());
    const Landmarks at = fuzz::locateAll(file);
    const NameField name{at[Landmark::nameEnd]};

    std::vector<std::uint8_t> before(in.file.begin(), in.file.end());
    for (const Write& w : in.writes) {
        std::vector<Range> changed = apply(file, name, at, w);
        std::vector<std::uint8_t> after = memory.contents();
        FUZZ_CHECK(after.size() == before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            FUZZ_CHECK(after[i] == before[i] || inside(changed, static_cast<Position>(i) + 1));
        FUZZ_CHECK(file.readBytes(1, after.size()) == after);
        before = std::move(after);
    }
    file.closeAll();
    FUZZ_CHECK(memory.contents() == before);
    return 0;
}
