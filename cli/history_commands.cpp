#include "history_commands.h"

#include "each_file.h"
#include "error.h"
#include "field_table.h"
#include "landmarks.h"
#include "name_field.h"
#include "report.h"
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

std::string jsonText(const std::string& name, const std::vector<Change>& done)
{
    std::string out = "{\n  \"file\": " + jsonString(name) + ",\n  \"changes\": [";
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        out += std::string(it == done.rbegin() ? "\n" : ",\n") + "    {\"when\": " + jsonString(when(it->when))
               + ", \"program\": " + jsonString(it->program) + ", \"step\": " + jsonString(stepName(it->step))
               + ", \"fields\": [";
        bool first = true;
        for (const FieldChange& f : it->fields) {
            out += std::string(first ? "" : ", ") + "{\"field\": " + jsonString(f.field) + ", \"before\": "
                   + jsonString(told(f, f.before)) + ", \"after\": " + jsonString(told(f, f.after)) + "}";
            first = false;
        }
        out += "]}";
    }
    return out + (done.empty() ? "]\n}\n" : "\n  ]\n}\n");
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
        out << (json ? jsonText(name, done) : peopleText(name, done));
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
