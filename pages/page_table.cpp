/*
 * Holds the page flow as data: each row says how its page is built, what the frame's close control
 * means and which steps follow each trigger. Steps that lead to another page show it before the
 * old one is hidden or closed, so an error on the way leaves the old page standing.
 */
#include "page_table.h"

#include "airpar.h"
#include "airpar2.h"
#include "colpar.h"
#include "filepick.h"
#include "notice.h"

#include <algorithm>

namespace {

// Gives the page classes one common signature, so that a row can hold a plain function pointer.
template <typename Page> Window make(const PageLinks& links) { return Window(new Page(links)); }

using enum PageId;
using T = Trigger;
using A = Action;

// The confirmation of every write, on any editing page.
const Transition confirm = {T::write, {{A::showOver, filmod3}, {A::beep}, {A::announce, filmod3}}};

// clang-format off
const std::vector<PageRow> pages = {
    {filepick, make<FilePick>, T::exitButton, false, {
        {T::fileChosen, {{A::openChosenFile}, {A::showAfresh, airpar}, {A::hide, filepick}, {A::tellOpened, airpar}}},
        {T::exitButton, {{A::exitProgram}}},
    }},
    {airpar, make<AirPar>, T::returnButton, true, {
        {T::more, {{A::show, airpar2}, {A::hide, airpar}}},
        {T::colors, {{A::show, colpar}, {A::hide, airpar}}},
        {T::returnButton, {{A::closeFiles}, {A::show, filepick}, {A::close, airpar}}},
        {T::exitButton, {{A::exitProgram}}},
        confirm,
    }},
    {airpar2, make<AirPar2>, T::returnButton, true, {
        {T::returnButton, {{A::closeFiles}, {A::show, filepick}, {A::close, airpar2}}},
        {T::exitButton, {{A::exitProgram}}},
        confirm,
    }},
    {colpar, make<ColPar>, T::returnButton, false, {
        {T::returnButton, {{A::show, airpar}, {A::close, colpar}}},
        {T::exitButton, {{A::exitProgram}}},
        confirm,
    }},
    {filmod3, make<FilMod3>, T::ok, false, {
        {T::ok, {{A::hide, filmod3}}},
    }},
};
// clang-format on

} // namespace

std::span<const PageRow> pageTable() { return pages; }

const PageRow& pageRow(PageId id)
{
    // The result is used unchecked, so a PageId added to the enum needs a row above.
    return *std::find_if(pages.begin(), pages.end(), [id](const PageRow& row) { return row.id == id; });
}
