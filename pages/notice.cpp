#include "notice.h"

#include "twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

// To assistive technologies the notice is an alert, so that its name and
// words are read out as each write shows it.
QAccessibleInterface* alertFactory(const QString&, QObject* object)
{
    auto* notice = qobject_cast<FilMod3*>(object);
    return notice ? new QAccessibleWidget(notice, QAccessible::AlertMessage) : nullptr;
}

} // namespace

FilMod3::FilMod3(const PageLinks& links)
{
    static const bool factoryInstalled = (QAccessible::installFactory(alertFactory), true);
    static_cast<void>(factoryInstalled);
    // A dialog, so that the window system keeps it above the page it confirms
    // (X11 marks only dialogs, tools and popups as transients of another).
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAccessibleName(QStringLiteral("File modified"));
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

void FilMod3::announce(const QString& what)
{
    setAccessibleName(what);
    // Where the platform's bridge passes an alert on; AT-SPI's reader
    // speaks the alert window as it is activated.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
