#pragma once

#include "history_format.h"
#include "system_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

// Which aircraft files had a history when the state folder was listed: for a
// command that opens many files only to read them, so that a file without
// one costs no look of its own. A history begun after the listing is not
// seen, as though the file had been read before that change began.
//
// And which histories such a read found settled (read whole and sound, with
// nothing cut short), kept in the state folder from one such read to the
// next: one whose file's status is still the same is not read again. The
// list is a cache, and only ever spares a read: a history's every change
// appends to it, and one written anew is another file. A file whose history
// is on that list is looked up by its status alone, so the state folder is
// listed only once a file not on it is met.
class HistoryIndex {
public:
    // Reads the list of settled histories.
    HistoryIndex();
    // The file's full name, when a history may be kept under it (empty when
    // that name cannot be told); none when the file of that name surely had
    // no history. `direct`: the name is known to lead to the file with no
    // link at its last step, so that its full name is its folder's and its own.
    [[nodiscard]] std::optional<std::string> listed(const std::string& name, bool direct) const;
    // Whether the history of the file of that full name, under the first
    // name its history takes, is as it was when it was found settled.
    [[nodiscard]] bool isSettled(const std::string& fullName) const;
    // That history was read and found settled, with that status.
    void foundSettled(const std::string& fullName, const sys::FileStatus& status) const;
    // Writes the list again with what was found, for the next such read,
    // if anything was; histories no longer in the state folder are left out.
    void keep() const;

private:
    // The hashes of the histories' names, sorted: the state folder listed
    // when first asked.
    const std::vector<std::uint64_t>& hashes() const;
    // The settled history of the full name's hash; null for none.
    const SettledHistory* settledOf(std::uint64_t hash) const;
    // Indexes settled_ by the first bits of its hashes.
    void indexSettled() const;

    std::string state_; // the state folder
    mutable std::optional<std::vector<std::uint64_t>> hashes_;
    mutable std::vector<SettledHistory> settled_; // by name
    // Where in settled_ the hashes that begin with each value of their first
    // `bucketBits_` bits begin, and then its size: a look-up goes straight to
    // the few a hash may be among (the hashes are spread evenly), not
    // through a search of them all.
    mutable std::vector<std::uint32_t> buckets_;
    mutable int bucketBits_ = 0;
    mutable std::vector<SettledHistory> found_;
    // The state folder, to look at each settled history in; opened at the first.
    mutable std::optional<sys::Folder> stateFolder_;
    mutable std::string historyName_; // the last history looked at
    // The last full name listed, and its settled history (null for none): a
    // caller asks whether it is settled right after.
    mutable std::string lastListed_;
    mutable const SettledHistory* lastSettled_ = nullptr;
    // The last folder whose full name was asked for, as named and in full.
    mutable std::string folder_;
    mutable std::string fullFolder_;
};

// The name of a history file in the state folder: a hash of the aircraft
// file's full name (FNV-1a) in 16 hexadecimal digits, then "-N" for the Nth
// name taken by another file's, then ".history".
[[nodiscard]] HistoryName historyName(const std::string& fullName, int attempt);
[[nodiscard]] std::string historyFileName(const HistoryName& name);
[[nodiscard]] std::string historyFileName(const std::string& fullName, int attempt);
// The parts of a name in the state folder that is a history's, exactly as
// historyFileName gives it; none for any other (a set-aside copy, a summary).
[[nodiscard]] std::optional<HistoryName> historyNameOf(std::string_view name);

} // namespace aircraft
