#pragma once

// The Turkish locale, whose letter case is not ASCII's (the C library's
// lower case of I is I there, its own being a dotless i), as the program's
// locale for as long as this lives; the one it had before after.

#include <clocale>
#include <string>

namespace testfiles {

class TurkishLocale {
public:
    static constexpr const char* name = "tr_TR.UTF-8";

    TurkishLocale()
        : previous_(std::setlocale(LC_ALL, nullptr))
        , set_(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~TurkishLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    // False where the system lacks the locale (scripts/bootstrap makes it).
    [[nodiscard]] bool set() const { return set_; }

private:
    std::string previous_;
    bool set_;
};

} // namespace testfiles
