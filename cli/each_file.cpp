#include "each_file.h"

#include "change_group.h"
#include "text.h"

#include <algorithm>
#include <deque>
#include <ostream>

namespace cli {
namespace {

// A file not yet told, and what is to be told of it.
struct Waiting {
    std::string name;
    std::ostringstream out, onceWritten, err;
    bool held = false; // its change waits for its group's write
};

} // namespace

int changeEach(std::span<const std::string_view> files, const FileChange& change, const FileFailure& failure,
               std::ostream& out, std::ostream& err)
{
    aircraft::ChangeGroup group;
    std::deque<Waiting> waiting;
    int status = 0;
    // What the group's writes came to, for the files whose change it held,
    // in order; then each file whose turn it is.
    const auto tellWritten = [&] {
        auto w = waiting.begin();
        for (const aircraft::ChangeGroup::Written& written : group.takeWritten()) {
            w = std::find_if(w, waiting.end(), [](const Waiting& x) { return x.held; });
            tellNotices(w->err, w->name, written.notices);
            if (written.failed) {
                failure(w->err, w->name, *written.failed);
                status = 1;
            } else {
                w->out << w->onceWritten.str();
            }
            w->held = false;
        }
        for (; !waiting.empty() && !waiting.front().held; waiting.pop_front()) {
            err << waiting.front().err.str();
            out << waiting.front().out.str();
        }
    };
    for (const std::string_view file : files) {
        Waiting& w = waiting.emplace_back();
        w.name = file;
        aircraft::Session& session = group.next();
        if (change(session, w.name, w.out, w.onceWritten, w.err) != 0)
            status = 1;
        w.held = session.holdsChange();
        if (!w.held) {
            // Nothing for the group to write: the file is let go at once.
            try {
                session.close();
                w.out << w.onceWritten.str();
            } catch (const aircraft::AircraftError& e) {
                failure(w.err, w.name, e);
                status = 1;
            }
        }
        tellWritten();
    }
    group.write();
    tellWritten();
    return status;
}

} // namespace cli
