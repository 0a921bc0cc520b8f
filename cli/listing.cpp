#include "listing.h"

#include "csv_form.h"
#include "json_form.h"

#include <ostream>

namespace cli {

Listing::Listing(Form form, std::ostream& out)
    : form_(form)
    , out_(out)
{
    if (form_ == Form::csv) {
        appendCsvHeader(buffer_);
        out_ << buffer_.view();
    }
}

void Listing::add(const Report& r)
{
    buffer_.clear();
    switch (form_) {
    case Form::json:
        buffer_.append(first_ ? "[\n  " : ",\n  ");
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
    first_ = false;
}

void Listing::finish()
{
    if (form_ == Form::json)
        out_ << (first_ ? "[]\n" : "\n]\n");
    buffer_.clear();
    table_.finish(buffer_);
    out_ << buffer_.view();
}

} // namespace cli
