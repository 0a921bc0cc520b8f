/*
 * Takes a command line apart and runs the one command it names. Control goes from run to dispatch,
 * which picks a command by the first word; the command splits its options from its operands,
 * refuses what does not fit, and only then reads files or hands over to setFields, listHistory or
 * takeStep. A misuse is thrown from wherever it is noticed and becomes exit status 2 in run, so it
 * leaves before a file is touched. What the user asked for goes to out, complaints and notices to
 * err.
 */
#include "commands.h"

#include "diff_form.h"
#include "history_commands.h"
#include "listing.h"
#include "report.h"
#include "set.h"
#include "table.h"
#include "text.h"
#include "version.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>

namespace cli {
namespace {

using Args = std::span<const std::string>;

// Printed as it stands. The options it names are spelled again in each command's call of split, so
// the two have to be changed together.
constexpr std::string_view help = R"(Usage: vantorel4-cli COMMAND [OPTION]... [--] [ARGUMENT]...
Shows, compares and changes the fields of aircraft files (.AIR) by the rules
of the vantorel4 editor's pages.

  show [--json | --jsonl | --csv] [--] FILE...
      every field of each file as the pages show it, with the name's
      capacity and the landmarks found; each file as soon as it is read
  set [--dry-run] [--as-typed] [--force] [--] FILE FIELD=TEXT...
  set [--dry-run] [--as-typed] [--force] FIELD=TEXT... -- FILE...
      change fields: all are written, or none. Each TEXT must be a number
      as a whole; --as-typed reads it as the page's entry does (12abc as
      12, an empty text as 0); --dry-run writes nothing, tells what would
      change and is refused wherever the write would be; --force writes a
      file that may not be an aircraft file or links out of its folder;
      the change is recorded in the file's history
  history [--json] [--] FILE
      the changes recorded in the file's history, newest first
  undo [--force] [--] FILE..., redo [--force] [--] FILE...
      take back the newest change still recorded, or bring it back
  revert [--force] [--] FILE...
      put back every byte the history saw changed, as it first was; each
      writes only into the file the newest change left, unless --force
      (then place by place, where the bytes are what the change left)
  diff [--] A B
      the fields whose shown text differs
  fields [--settable]
      where each field lies and how it is shown and written; --settable
      lists only the names that set takes, one a line
  --help, --version

FIELD is a name that `fields` lists, in any case; gearType takes FIX, RET,
0 or 256. "--" ends the options: give it before file names, which may
begin with "-". Over many files, each file's change is its own, all or
nothing, and each file is told in order. Exit status: 0 done, 1 refused or
unreadable (for any file), 2 not understood.
)";

// Thrown for arguments that cannot be understood. Only run catches it, adding the hint to try
// --help and returning 2; an exception of another type passes through run to its caller.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command's options and operands; "--" ends the options.
// Views of the arguments, which outlive them: a fleet's names are not copied.
struct Arguments {
    std::vector<std::string_view> options;
    std::vector<std::string_view> operands;
    std::optional<std::size_t> ended; // how many operands came before "--", where one was given
    [[nodiscard]] bool has(std::string_view option) const
    {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

// Sorts the arguments in one pass. Until the first "--", a word of two or more characters that
// begins with "-" must be among the known options; a lone "-" is an operand, and so is FIELD=-5,
// which begins with the field's name. After it everything is an operand, a second "--" included.
Arguments split(Args args, std::initializer_list<std::string_view> known)
{
    Arguments out;
    bool optionsEnded = false;
    for (const std::string& a : args) {
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            out.ended = out.operands.size();
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (std::find(known.begin(), known.end(), a) == known.end())
                throw UsageError("unknown option " + a);
            out.options.push_back(a);
        } else {
            out.operands.push_back(a);
        }
    }
    return out;
}

int show(Args args, std::ostream& out, std::ostream& err)
{
    const Arguments a = split(args, {"--json", "--jsonl", "--csv"});
    // Repeats are counted too, so --json given twice is refused like two different forms.
    if (a.options.size() > 1)
        throw UsageError("show takes one of --json, --jsonl and --csv");
    if (a.operands.empty())
        throw UsageError("show needs at least one FILE");
    const Form form = a.has("--json")    ? Form::json
                      : a.has("--jsonl") ? Form::jsonLines
                      : a.has("--csv")   ? Form::csv
                                         : Form::table;
    Listing listing(form, out);
    const aircraft::HistoryIndex histories;
    int status = 0;
    // One Report and one string serve every file in turn, so whatever the listing needs beyond add
    // it must have copied or written by then.
    Report r;
    std::string file;
    for (std::string_view operand : a.operands) {
        file = operand;
        readReport(file, r, &histories);
        tellNotices(err, file, r.notices);
        if (!r.error.empty()) {
            tell(err, r.error);
            status = 1;
        }
        // A file that could not be read is added as well, so that it keeps its place in the
        // output; the loop goes on to the next file and the status stays 1.
        listing.add(r);
    }
    listing.finish();
    histories.keep();
    return status;
}

int set(Args args, std::ostream& out, std::ostream& err)
{
    const Arguments a = split(args, {"--dry-run", "--as-typed", "--force"});
    // FILE FIELD=TEXT..., or FIELD=TEXT... -- FILE...
    const std::span operands(a.operands);
    // The form is told by what stands before "--". For X=1 Y=2 -- A B, ended is 2: the first two
    // operands are assignments, the other two files. For -- A X=1, ended is 0, so the "--" merely
    // ended the options and this is one file with its fields.
    const bool many = a.ended.value_or(0) > 0;
    // Without any operand the minimum is 0, which keeps subspan within its range; typed and files
    // are then both empty and refused below.
    const auto typed = many ? operands.first(*a.ended) : operands.subspan(std::min<std::size_t>(1, operands.size()));
    const auto files = many ? operands.subspan(*a.ended) : operands.first(operands.size() - typed.size());
    if (files.empty() || typed.empty())
        throw UsageError(many ? "set needs at least one FILE after \"--\""
                              : "set needs a FILE and at least one FIELD=TEXT");
    std::vector<Assignment> assignments;
    for (std::string_view operand : typed) {
        // The first "=" divides, so the text may hold others: X=a=b sets X to a=b. An empty text
        // is let through here.
        const auto equals = operand.find('=');
        if (equals == std::string_view::npos)
            throw UsageError(quotedText(operand) + " is no FIELD=TEXT");
        Assignment assignment{std::string(operand.substr(0, equals)), std::string(operand.substr(equals + 1))};
        // Names are compared by the field they resolve to, so two spellings of one field count as
        // given twice. A name that resolves to none is not refused here but passed on to
        // setFields.
        const auto field = fieldNamed(assignment.field);
        for (const Assignment& earlier : assignments)
            if (field && field == fieldNamed(earlier.field))
                throw UsageError(std::string(*field) + " is given twice");
        assignments.push_back(std::move(assignment));
    }
    return setFields(files, assignments,
                     {.dryRun = a.has("--dry-run"), .asTyped = a.has("--as-typed"), .force = a.has("--force")}, out,
                     err);
}

int diff(Args args, std::ostream& out, std::ostream& err)
{
    const Arguments a = split(args, {});
    if (a.operands.size() != 2)
        throw UsageError("diff needs two FILEs");
    const Report first = readReport(std::string(a.operands[0]));
    const Report second = readReport(std::string(a.operands[1]));
    // Both files are told of before giving up, so that two unreadable files are both reported in
    // one run.
    for (const Report* r : {&first, &second}) {
        tellNotices(err, r->file, r->notices);
        if (!r->error.empty())
            tell(err, r->error);
    }
    if (!first.error.empty() || !second.error.empty())
        return 1;
    out << differences(first, second);
    // The status is 0 whether or not the files differ; a script has to look at the output to know.
    return 0;
}

// Where the field's first place lies: from a landmark, or at a position;
// a text, up to the name's end.
std::string placeText(const aircraft::FieldLayout& f)
{
    const std::string offset = std::to_string(f.offset);
    switch (f.anchor) {
    case aircraft::Anchor::fileStart: return offset + (f.width == aircraft::Width::text ? " to nameEnd" : "");
    case aircraft::Anchor::flightBase: return "flightBase + " + offset;
    case aircraft::Anchor::horsepower: return "flightBase + horsepowerOffset";
    case aircraft::Anchor::colourBase: return "colourBase + " + offset;
    }
    // Reached only by an anchor the switch does not list; a new one needs its own case, or its
    // place is shown empty.
    return "";
}

// How wide its places are: in bits, times how many; a text's in bytes.
std::string widthText(const aircraft::FieldLayout& f)
{
    if (f.width == aircraft::Width::text)
        return "bytes";
    // A width of 2 bytes gives "16", and with three places "3x16". Text has returned already, so
    // its width is not asked for in bytes.
    const std::string bits = std::to_string(8 * aircraft::widthBytes(f.width));
    return f.places == 1 ? bits : std::to_string(f.places) + "x" + bits;
}

std::string writtenRule(const aircraft::FieldLayout& field)
{
    // The gear is set by its buttons' words or values, not by a typed x.
    if (field.shown == aircraft::Shown::gear) {
        std::string rule;
        for (const aircraft::GearType& g : aircraft::gearTypes)
            rule += (rule.empty() ? "" : ", ") + std::to_string(g.stored) + " for " + std::string(g.word);
        return rule;
    }
    std::string rule(aircraft::rule(field.written).description);
    // Some fields are written along with another one; the rule then names the field that brings
    // this about.
    if (field.with)
        rule += ", whenever " + std::string(aircraft::fieldLayout(*field.with).name) + " is written";
    return rule;
}

int fields(Args args, std::ostream& out)
{
    const Arguments a = split(args, {"--settable"});
    if (!a.operands.empty())
        throw UsageError("fields takes no FILE");
    if (a.has("--settable")) {
        for (std::string_view name : settableNames())
            out << name << "\n";
        return 0;
    }
    std::vector<Cells> rows = {{"field", "at", "bits", "shown and written"}};
    for (const aircraft::FieldLayout& f : aircraft::fieldTable) {
        rows.push_back({std::string(f.name), placeText(f), widthText(f),
                        "shown: " + std::string(aircraft::rule(f.shown).description)});
        // Each field takes two rows, and the empty cells keep the written rule under the shown
        // one.
        rows.push_back({"", "", "", "written: " + writtenRule(f)});
    }
    const std::size_t first = 19;
    const std::size_t second = 17;
    const std::size_t third = 5;
    // The last column takes what the other three, 41 characters together, and the three gaps
    // between four columns leave of lineWidth. The subtraction is unsigned, so lineWidth must stay
    // larger than their sum.
    out << alignedTable(rows, {first, second, third, lineWidth - first - second - third - 3 * columnGap});
    return 0;
}

int changes(const std::string& command, Args args, std::ostream& out, std::ostream& err)
{
    if (command == "history") {
        const Arguments a = split(args, {"--json"});
        if (a.operands.size() != 1)
            throw UsageError(command + " needs one FILE");
        return listHistory(std::string(a.operands[0]), a.has("--json"), out, err);
    }
    const Arguments a = split(args, {"--force"});
    if (a.operands.empty())
        throw UsageError(command + " needs at least one FILE");
    // Only history, undo, redo and revert get here from dispatch, and history has returned above,
    // so what remains is revert. A further command sent this way without its own case would be run
    // as a revert.
    const HistoryStep step = command == "undo"   ? HistoryStep::undo
                             : command == "redo" ? HistoryStep::redo
                                                 : HistoryStep::revert;
    return takeStep(step, a.operands, a.has("--force") ? aircraft::Force::yes : aircraft::Force::no, out, err);
}

int dispatch(Args args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args[0];
    const Args rest = args.subspan(1);
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    // Looked for before the command is, and anywhere ahead of "--": show A --help prints the help
    // and reads nothing, while show -- --help takes it as a file's name.
    if (std::find(args.begin(), optionsEnd, "--help") != optionsEnd) {
        out << help;
        return 0;
    }
    // Understood only as the first word; whatever follows it is ignored.
    if (command == "--version") {
        out << "vantorel4-cli " << VANTOREL4_VERSION << "\n";
        return 0;
    }
    if (command == "show")
        return show(rest, out, err);
    if (command == "set")
        return set(rest, out, err);
    if (command == "diff")
        return diff(rest, out, err);
    if (command == "fields")
        return fields(rest, out);
    if (command == "history" || command == "undo" || command == "redo" || command == "revert")
        return changes(command, rest, out, err);
    throw UsageError("unknown command " + command);
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int status = 0;
    try {
        status = dispatch(args, out, err);
    } catch (const UsageError& e) {
        tell(err, e.what());
        err << "Try 'vantorel4-cli --help'.\n";
        return 2;
    }
    // Output may sit in a buffer until now, so a full disk or a closed pipe can first show here.
    // The stream also remembers an earlier failed write, and a command that succeeded then still
    // ends with 1.
    if (!out.flush()) {
        tell(err, "the output could not be written");
        return 1;
    }
    return status;
}

} // namespace cli
