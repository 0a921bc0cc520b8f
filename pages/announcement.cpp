#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* notificationFactory(const QString&, QObject* object)
{
    auto* announcement = qobject_cast<Announcement*>(object);
    return announcement ? new QAccessibleWidget(announcement, QAccessible::Notification) : nullptr;
}

} // namespace

Announcement::Announcement(QWidget* page)
    : QWidget(page)
{
    static const bool factoryInstalled = (QAccessible::installFactory(notificationFactory), true);
    static_cast<void>(factoryInstalled);
    setObjectName(QStringLiteral("announcement"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::say(const QString& text)
{
    setAccessibleName(text);
    // Each appearance is heard; hidden again at once, it is not heard again
    // when its page is next shown.
    show();
    hide();
}
