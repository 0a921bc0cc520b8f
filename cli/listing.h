#pragma once

// The forms `show` prints, each file's part as soon as it is read.

#include "json_writer.h"
#include "output_text.h"
#include "report.h"
#include "table_form.h"

#include <iosfwd>
#include <optional>

namespace cli {

enum class Form { table, json, jsonLines, csv };

class Listing {
public:
    Listing(Form form, std::ostream& out);
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    // Prints the report, or for the table holds it until its group of
    // columns is full.
    void add(const Report& r);
    // Prints what is held and what ends the listing.
    void finish();

private:
    Form form_;
    std::ostream& out_;
    OutputText buffer_; // a file's part, kept to be filled again
    std::optional<JsonContainer> array_; // --json's, of every file
    TableForm table_;
};

} // namespace cli
