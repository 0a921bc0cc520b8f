#include "history_commands.h"

#include "each_file.h"
#include "error.h"
#include "field_table.h"
#include "json_writer.h"
#include "landmarks.h"
#include "text.h"

#include <ctime>
#include <ostream>

namespace cli {
namespace {

using namespace aircraft;

std::string when(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm* utc = std::gmtime(&t);
    char text[32] = "?";
    if (utc)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
    return text;
}

std::string stepName(Step step)
{
    switch (step) {
    case Step::change: return "change";
    case Step::undo: return "undo";
    case Step::redo: return "redo";
    case Step::revert: return "revert";
    }
    return "";
}

// Appended to, as "\"" + std::string(text) has GCC 12 at -O3 warn of a copy
// that overlaps itself, which it is not.
std::string quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// A row as people read it: what the pages call it, then the name that set
// takes; a row no page shows by that name alone.
std::string rowName(const FieldChange& f)
{
    const std::string caption = peopleName(f.field);
    return caption.empty() ? plainText(f.field) : plainText(caption + " (" + f.field + ")");
}

// A row's text as the history gives it: a text without its padding.
std::string_view told(const FieldChange& f, const std::string& text)
{
    const FieldLayout* row = findField(f.field);
    return row ? withoutPadding(*row, text) : std::string_view(text);
}

std::string peopleText(const std::string& name, const std::vector<Change>& done)
{
    if (done.empty())
        return plainText(name) + ": no changes recorded\n";
    std::string out;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        out += plainText(name) + ": " + when(it->when) + "  " + plainText(it->program) + "  " + stepName(it->step)
               + "\n";
        for (const FieldChange& f : it->fields)
            out += "  " + rowName(f) + ": " + plainText(quoted(told(f, f.before))) + " -> "
                   + plainText(quoted(told(f, f.after))) + "\n";
    }
    return out;
}

// One object: the file, and its changes newest first, a line each.
void appendJson(OutputText& out, const std::string& name, const std::vector<Change>& done)
{
    using Kind = JsonContainer::Kind;
    constexpr JsonLayout top = indentedAt(0);
    constexpr JsonLayout list = indentedAt(1);
    JsonContainer history(out, Kind::object, top);
    history.key("file");
    appendJsonString(out, name);
    history.key("changes");
    JsonContainer changes(out, Kind::array, list);
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        changes.next();
        JsonContainer change(out, Kind::object, oneLine);
        change.key("when");
        appendJsonString(out, when(it->when));
        change.key("program");
        appendJsonString(out, it->program);
        change.key("step");
        appendJsonString(out, stepName(it->step));
        change.key("fields");
        JsonContainer fields(out, Kind::array, oneLine);
        for (const FieldChange& f : it->fields) {
            fields.next();
            JsonContainer field(out, Kind::object, oneLine);
            field.key("field");
            appendJsonString(out, f.field);
            field.key("before");
            appendJsonString(out, told(f, f.before));
            field.key("after");
            appendJsonString(out, told(f, f.after));
            field.close();
        }
        fields.close();
        change.close();
    }
    changes.close();
    history.close();
    out.push('\n');
}

void refused(std::ostream& err, const std::string& name, const AircraftError& e, Force force)
{
    const bool forceable = e.cause() == Cause::notRecordedFile && force == Force::no;
    tell(err, name + ": " + e.what() + (forceable ? " (--force goes on all the same)" : ""));
}

} // namespace

int listHistory(const std::string& name, bool json, std::ostream& out, std::ostream& err)
{
    Session session;
    try {
        session.open(name, AircraftFile::Access::readOnly, cliProgram);
        tellNotices(err, name, session.takeNotices());
        if (const auto why = mayBeNoAircraft(session.file(), locateAll(session.file())))
            tell(err, name + ": " + *why);
        const std::vector<Change>& done = session.changes().done();
        if (json) {
            OutputText text;
            appendJson(text, name, done);
            out << text.view();
        } else {
            out << peopleText(name, done);
        }
    } catch (const AircraftError& e) {
        tellNotices(err, name, session.takeNotices());
        tell(err, name + ": " + e.what());
        return 1;
    }
    return 0;
}

namespace {

int stepOne(Session& session, HistoryStep step, const std::string& name, Force force, std::ostream& out,
            std::ostream& err)
{
    try {
        session.open(name, AircraftFile::Access::readWrite, cliProgram);
        tellNotices(err, name, session.takeNotices());
        const Outcome done = step == HistoryStep::undo   ? session.undo(force)
                             : step == HistoryStep::redo ? session.redo(force)
                                                         : session.revert(force);
        tellNotices(err, name, session.takeNotices());
        const char* what = step == HistoryStep::undo ? "undone" : step == HistoryStep::redo ? "redone" : "reverted";
        for (const FieldChange& f : done.fields)
            out << plainText(name) << ": " << what << " " << rowName(f) << ": " << plainText(quoted(told(f, f.before)))
                << " -> " << plainText(quoted(told(f, f.after))) << "\n";
    } catch (const AircraftError& e) {
        tellNotices(err, name, session.takeNotices());
        refused(err, name, e, force);
        return 1;
    }
    return 0;
}

} // namespace

int takeStep(HistoryStep step, std::span<const std::string_view> files, Force force, std::ostream& out,
             std::ostream& err)
{
    return changeEach(
        files,
        [&](Session& session, const std::string& name, std::ostream&, std::ostream& onceWritten,
            std::ostream& toldErr) { return stepOne(session, step, name, force, onceWritten, toldErr); },
        [&](std::ostream& toldErr, const std::string& name, const AircraftError& e) {
            refused(toldErr, name, e, force);
        },
        out, err);
}

} // namespace cli
