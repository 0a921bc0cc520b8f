#pragma once

// The state folder's list of which histories name each aircraft file, by
// the file's identity: so that a file moved to another name finds the
// history it had without every history in the folder being opened.
//
// It says only where to look: each history it names is read and proven as
// though every one had been looked at, and one it names wrongly costs a
// look. What it must never do is lack one. Every file record that names a
// new identity (a history begun, written anew, or given to another file)
// and every history moved to a new name is listed first, under the list's
// lock, which is held until that is written; a list that is missing, torn
// at its head or past its bound is made again from the folder under the
// same lock.

#include "history_format.h"
#include "system_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace aircraft {

class IdentityList {
public:
    // The list in the state folder `folder`.
    explicit IdentityList(std::string folder);

    // The names (in the folder) of the histories listed for the identity;
    // the list is made first from the folder when it is not sound, or, when
    // it cannot be made, the folder is looked at whole.
    [[nodiscard]] std::vector<std::string> historiesOf(std::uint64_t device, std::uint64_t file) const;

    // Held while a history that names the identity is written under the
    // name: it is listed first (on disk first with `sync`), and no list is
    // made from the folder until it is written. Where the entry cannot be
    // added, the list is emptied, to be made again.
    // Brings entries added without a sync to disk, for a history synced on
    // its own; a list that cannot be is emptied, to be made again.
    void bringToDisk() const;

    class Adding {
    public:
        Adding() = default; // holds nothing
        Adding(const IdentityList& list, const ListedHistory& history, bool sync);
        ~Adding();
        Adding(const Adding&) = delete;
        Adding& operator=(const Adding&) = delete;

    private:
        std::optional<sys::Handle> handle_;
        bool locked_ = false;
    };

private:
    [[nodiscard]] std::string path() const;
    [[nodiscard]] std::vector<ListedHistory> fromFolder() const;
    [[nodiscard]] std::vector<std::string> namesOf(const std::vector<HistoryName>& names) const;

    std::string folder_;
};

} // namespace aircraft
