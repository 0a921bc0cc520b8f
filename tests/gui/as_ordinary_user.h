#pragma once

// For the tests that need the system's refusals: the superuser would open a
// read-only file and enter or list any folder anyway.

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace guitest {

// What the system says for that error number.
inline std::string systemSays(int error) { return std::strerror(error); }

// Gives up the superuser's rights for as long as it lives; does nothing for
// an ordinary user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        if (::setegid(65534) != 0) {
            failed_ = systemSays(errno);
        } else if (::seteuid(65534) != 0) {
            failed_ = systemSays(errno);
            [[maybe_unused]] int restored = ::setegid(0);
        } else {
            dropped_ = true;
        }
    }
    ~AsOrdinaryUser()
    {
        if (dropped_) {
            [[maybe_unused]] int restored = ::seteuid(0) + ::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    // Why the rights could not be given up; empty when they were, or there
    // were none to give up.
    [[nodiscard]] const std::string& failed() const { return failed_; }

private:
    bool dropped_ = false;
    std::string failed_;
};

} // namespace guitest
