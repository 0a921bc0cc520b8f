#include "history_commands.h"

#include "error.h"
#include "field_table.h"
#include "landmarks.h"
#include "name_field.h"
#include "report.h"
#include "text.h"

#include <algorithm>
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

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A row as people read it: what the pages call it, then the name that set
// takes; a row no page shows by that name alone.
std::string rowName(const FieldChange& f)
{
    const std::string caption = peopleName(f.field);
    return caption.empty() ? plainText(f.field) : plainText(caption + " (" + f.field + ")");
}

// A row's text as the history gives it: the name without its padding.
std::string_view told(const FieldChange& f, const std::string& text)
{
    return f.field == nameRow ? withoutPadding(text) : std::string_view(text);
}

// One change as people read it, and as JSON.
std::string peopleText(const std::string& name, const Change& c)
{
    std::string out
        = plainText(name) + ": " + when(c.when) + "  " + plainText(c.program) + "  " + stepName(c.step) + "\n";
    for (const FieldChange& f : c.fields)
        out += "  " + rowName(f) + ": " + plainText(quoted(told(f, f.before))) + " -> "
               + plainText(quoted(told(f, f.after))) + "\n";
    return out;
}

std::string jsonText(const Change& c)
{
    std::string out = "    {\"when\": " + jsonString(when(c.when)) + ", \"program\": " + jsonString(c.program)
                      + ", \"step\": " + jsonString(stepName(c.step)) + ", \"fields\": [";
    bool first = true;
    for (const FieldChange& f : c.fields) {
        out += std::string(first ? "" : ", ") + "{\"field\": " + jsonString(f.field) + ", \"before\": "
               + jsonString(told(f, f.before)) + ", \"after\": " + jsonString(told(f, f.after)) + "}";
        first = false;
    }
    return out + "]}";
}

// The changes newest first, each page of them read as it is printed, so
// that the newest come out at once however long the history is, and a
// pager that has seen enough ends the listing; so does a damaged record.
void listChanges(Session& session, const std::string& name, bool json, std::ostream& out)
{
    const std::vector<ChangeMark> marks = session.changes().marks();
    if (json)
        out << "{\n  \"file\": " << jsonString(name) << ",\n  \"changes\": [";
    else if (marks.empty())
        out << plainText(name) << ": no changes recorded\n";
    constexpr std::size_t page = 64;
    bool first = true;
    for (auto from = marks.rbegin(); from != marks.rend() && out;) {
        const auto to = from + std::min<std::ptrdiff_t>(page, marks.rend() - from);
        const std::vector<ChangeMark> newestFirst(from, to);
        const std::vector<Change> read = session.read(newestFirst);
        for (const Change& c : read) {
            out << (json ? (first ? "\n" : ",\n") + jsonText(c) : peopleText(name, c));
            first = false;
        }
        out.flush(); // each page as it is read, into a pipe too
        if (read.size() < newestFirst.size())
            break;
        from = to;
    }
    if (json)
        out << (first ? "]\n}\n" : "\n  ]\n}\n");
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
        listChanges(session, name, json, out);
        tellNotices(err, name, session.takeNotices());
    } catch (const AircraftError& e) {
        tellNotices(err, name, session.takeNotices());
        tell(err, name + ": " + e.what());
        return 1;
    }
    return 0;
}

int takeStep(HistoryStep step, const std::string& name, Force force, std::ostream& out, std::ostream& err)
{
    Session session;
    try {
        session.open(name, AircraftFile::Access::readWrite, cliProgram);
        tellNotices(err, name, session.takeNotices());
        const Outcome done = step == HistoryStep::undo   ? session.undo(force)
                             : step == HistoryStep::redo ? session.redo(force)
                                                         : session.revert(force);
        tellNotices(err, name, session.takeNotices());
        session.close();
        const char* what = step == HistoryStep::undo ? "undone" : step == HistoryStep::redo ? "redone" : "reverted";
        for (const FieldChange& f : done.fields)
            out << plainText(name) << ": " << what << " " << rowName(f) << ": " << plainText(quoted(told(f, f.before)))
                << " -> " << plainText(quoted(told(f, f.after))) << "\n";
    } catch (const AircraftError& e) {
        tellNotices(err, name, session.takeNotices());
        const bool forceable = e.cause() == Cause::notRecordedFile && force == Force::no;
        tell(err, name + ": " + e.what() + (forceable ? " (--force goes on all the same)" : ""));
        return 1;
    }
    return 0;
}

} // namespace cli
