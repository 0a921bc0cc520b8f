#include "notice.h"

#include <QPushButton>

namespace {

// The tables keep their hand-made layout.
// clang-format off
constexpr ControlRow noticeControls[] = {
    {"Label1", Kind::label, 0, 360, 1575, 375, "  FILE MODIFIED", {9.75, false}, Look::grey},
};

constexpr NavigationButton navigationButtons[] = {
    {{"Command1", Kind::button, 240, 840, 1095, 450, "OK", {12, true}}, Trigger::ok},
};
// clang-format on

} // namespace

FilMod3::FilMod3(const PageLinks& links)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(twipsRect(3930, 2745, 1590, 1665));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    createControls(this, noticeControls);
    createNavigationButtons(this, links, navigationButtons);
    setFocusOrder(this, buttonNames(navigationButtons));
    auto* ok = control<QPushButton>(this, "Command1");
    // Enter as well as the space bar dismisses the notice; outside a dialog
    // a button takes Enter only when told to.
    ok->setAutoDefault(true);
    ok->setFocus();
}
