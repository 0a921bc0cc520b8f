/*
 * Prints reports one at a time in the chosen form: the constructor writes what opens the listing,
 * add a report's part, finish what closes it, through one reused buffer. finish is to be called
 * once, after the last add.
 */
#include "listing.h"

#include "csv_form.h"
#include "json_form.h"

#include <ostream>

namespace cli {
namespace {

// At namespace scope because array_ keeps a reference to it.
constexpr JsonLayout arrayLayout = indentedAt(0); // --json's array of every file

} // namespace

Listing::Listing(Form form, std::ostream& out)
    : form_(form)
    , out_(out)
{
    if (form_ == Form::json)
        array_.emplace(buffer_, JsonContainer::Kind::array, arrayLayout);
    if (form_ == Form::csv)
        appendCsvHeader(buffer_);
    out_ << buffer_.view();
}

void Listing::add(const Report& r)
{
    buffer_.clear();
    switch (form_) {
    case Form::json:
        array_->next();
        appendIndentedJson(buffer_, r);
        break;
    case Form::jsonLines:
        appendOneLineJson(buffer_, r);
        buffer_.push('\n');
        break;
    case Form::csv: appendCsvLine(buffer_, r); break;
    case Form::table: table_.add(buffer_, r); break;
    }
    out_ << buffer_.view();
}

void Listing::finish()
{
    buffer_.clear();
    // With no report added this still prints an empty array.
    if (array_) {
        array_->close();
        buffer_.push('\n');
    }
    table_.finish(buffer_);
    out_ << buffer_.view();
}

} // namespace cli
