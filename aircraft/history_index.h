#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace aircraft {

// Which aircraft files had a history when the state folder was listed: for a
// command that opens many files only to read them, so that a file without
// one costs no look of its own. A history begun after the listing is not
// seen, as though the file had been read before that change began.
class HistoryIndex {
public:
    // Lists the state folder.
    HistoryIndex();
    // The file's full name, when a history may be kept under it (empty when
    // that name cannot be told); none when the file of that name surely had
    // no history. `direct`: the name is known to lead to the file with no
    // link at its last step, so that its full name is its folder's and its own.
    [[nodiscard]] std::optional<std::string> listed(const std::string& name, bool direct) const;

private:
    std::vector<std::uint64_t> hashes_; // of the full names, sorted
    // The last folder whose full name was asked for, as named and in full.
    mutable std::string folder_;
    mutable std::string fullFolder_;
};

// The name of a history file in the state folder: a hash of the aircraft
// file's full name (FNV-1a) in 16 hexadecimal digits, then "-N" for the Nth
// name taken by another file's, then ".history".
[[nodiscard]] std::string historyFileName(const std::string& fullName, int attempt);
// Whether a name in the state folder is a history's (not a set-aside copy).
[[nodiscard]] bool isHistoryFileName(const std::string& name);

} // namespace aircraft
