/*
 * Turns a page's table of navigation buttons into wired controls, and into the list of names for
 * its focus order.
 */
#include "page.h"

#include "wrapping_button.h"

void createNavigationButtons(QWidget* page, const PageLinks& links, std::span<const NavigationButton> buttons)
{
    for (const NavigationButton& b : buttons) {
        auto* button = createControl<WrappingButton>(page, b.control);
        // The lambda holds copies, so a click needs neither links nor the table entry.
        QObject::connect(button, &QPushButton::clicked, page,
                         [fire = links.fire, trigger = b.trigger] { fire(trigger); });
    }
}

QStringList buttonNames(std::span<const NavigationButton> buttons)
{
    QStringList names;
    for (const NavigationButton& b : buttons)
        names << QString::fromLatin1(b.control.name);
    return names;
}
