/*
 * Lists a file's recorded changes, or takes one undo, redo or revert step through each of several
 * files. Listing opens its own session read-only and prints page by page as the records are read.
 * Stepping goes through changeEach, which calls back into stepOne to make a file's change and into
 * refused when writing or closing fails. Both word rows and their before and after texts with the
 * same helpers. An AircraftError becomes a line on the error stream and status 1.
 */
#include "history_commands.h"

#include "each_file.h"
#include "error.h"
#include "field_table.h"
#include "json_writer.h"
#include "landmarks.h"
#include "text.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <ostream>

namespace cli {
namespace {

using namespace aircraft;

// In UTC, so that the text does not depend on the machine's time zone; "?" stays when gmtime
// returns null for a time it cannot convert.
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

// A row as people read it: what the pages call it, then the name that set
// takes; a row no page shows by that name alone.
std::string rowName(const FieldChange& f)
{
    // With the caption "Fuel" and the field mainFuel this gives "Fuel (mainFuel)"; with no
    // caption, the field name alone.
    const std::string caption = peopleName(f.field);
    return caption.empty() ? plainText(f.field) : plainText(caption + " (" + f.field + ")");
}

// A row's text as the history gives it: a text without its padding.
std::string_view told(const FieldChange& f, const std::string& text)
{
    // A field the table does not know has no layout to tell its padding by, so its text is given
    // whole. The view may point into `text`, which must outlive it.
    const FieldLayout* row = findField(f.field);
    return row ? withoutPadding(*row, text) : std::string_view(text);
}

// One change as people read it, and as JSON.
std::string peopleText(const std::string& name, const Change& c)
{
    std::string out
        = plainText(name) + ": " + when(c.when) + "  " + plainText(c.program) + "  " + stepName(c.step) + "\n";
    for (const FieldChange& f : c.fields)
        out += "  " + rowName(f) + ": " + quotedText(told(f, f.before)) + " -> " + quotedText(told(f, f.after)) + "\n";
    return out;
}

// One change, an object on a line of its own.
void appendJson(OutputText& out, const Change& c)
{
    using Kind = JsonContainer::Kind;
    // The containers append to one text and do not close themselves, so field, fields and change
    // are closed by hand, the innermost first.
    JsonContainer change(out, Kind::object, oneLine);
    change.key("when");
    appendJsonString(out, when(c.when));
    change.key("program");
    appendJsonString(out, c.program);
    change.key("step");
    appendJsonString(out, stepName(c.step));
    change.key("fields");
    JsonContainer fields(out, Kind::array, oneLine);
    for (const FieldChange& f : c.fields) {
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

// The changes newest first, each page of them read as it is printed, so
// that the newest come out at once however long the history is, and a
// pager that has seen enough ends the listing; so does a damaged record.
// As JSON, one object: the file, and its changes, a line each.
void listChanges(Session& session, const std::string& name, bool json, std::ostream& out)
{
    const std::vector<ChangeMark> marks = session.changes().marks();
    if (!json && marks.empty())
        out << plainText(name) << ": no changes recorded\n";
    using Kind = JsonContainer::Kind;
    // Named constants, since a JsonContainer keeps a reference to its layout; declared before the
    // containers so as to outlive them.
    constexpr JsonLayout top = indentedAt(0);
    constexpr JsonLayout list = indentedAt(1);
    OutputText text;
    std::optional<JsonContainer> history;
    std::optional<JsonContainer> changes;
    if (json) {
        history.emplace(text, Kind::object, top);
        history->key("file");
        appendJsonString(text, name);
        history->key("changes");
        changes.emplace(text, Kind::array, list);
    }
    constexpr std::ptrdiff_t page = 64;
    // Walks the marks from the back, 64 at a time: 150 of them are asked for as 64, 64 and 22.
    // `out` is tested before each read, so a failed stream costs no further page.
    for (auto from = marks.rbegin(); from != marks.rend() && out;) {
        const auto to = from + std::min(page, marks.rend() - from);
        const std::vector<ChangeMark> newestFirst(from, to);
        const std::vector<Change> read = session.read(newestFirst);
        for (const Change& c : read) {
            if (json) {
                changes->next();
                appendJson(text, c);
            } else {
                text.append(peopleText(name, c));
            }
        }
        out << text.view() << std::flush; // each page as it is read, into a pipe too
        text.clear();
        // Fewer changes than marks means the read ended early; what it did return is already
        // printed.
        if (read.size() < newestFirst.size())
            break;
        from = to;
    }
    // Reached after an early end too, so that the brackets are closed. With no marks the text
    // still holds the opening, and the whole object goes out here with an empty array.
    if (json) {
        changes->close();
        history->close();
        text.push('\n');
        out << text.view();
    }
}

void refused(std::ostream& err, const std::string& name, const AircraftError& e, Force force)
{
    // With force already given, the hint would only repeat what was tried.
    const bool forceable = e.cause() == Cause::notRecordedFile && force == Force::no;
    tell(err, name + ": " + e.what() + (forceable ? " (--force goes on all the same)" : ""));
}

} // namespace

int listHistory(const std::string& name, bool json, std::ostream& out, std::ostream& err)
{
    // Outside the try, so that the catch can still take its notices.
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

namespace {

// takeStep passes its onceWritten stream as `out`, so the lines saying what was undone wait until
// the change is written, and are not printed if that fails.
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
            out << plainText(name) << ": " << what << " " << rowName(f) << ": " << quotedText(told(f, f.before))
                << " -> " << quotedText(told(f, f.after)) << "\n";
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
            // For a failure after stepOne, when the change is written or the file closed, in the
            // same words as stepOne's own refusal.
            refused(toldErr, name, e, force);
        },
        out, err);
}

} // namespace cli
