/*
 * Merges bursts of file and folder notices into single changed() signals: both watcher signals
 * lead to heard(), which restarts a single-shot timer whose timeout is changed().
 */
#include "change_watch.h"

#include <QFileInfo>

#include <algorithm>

ChangeWatch::ChangeWatch(QObject* parent)
    : QObject(parent)
{
    burst_.setSingleShot(true);
    connect(&burst_, &QTimer::timeout, this, &ChangeWatch::changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ChangeWatch::heard);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ChangeWatch::heard);
}

void ChangeWatch::watch(const QString& path)
{
    // The system watches what the path led to when it was added.
    unwatch(path);
    if (QFileInfo::exists(path))
        watcher_.addPath(path);
}

void ChangeWatch::unwatch(const QString& path)
{
    if (!path.isEmpty())
        watcher_.removePath(path);
}

void ChangeWatch::stopAll()
{
    // Drops a burst still waiting, so no changed() follows from it.
    burst_.stop();
    if (const QStringList paths = watcher_.files() + watcher_.directories(); !paths.isEmpty())
        watcher_.removePaths(paths);
}

void ChangeWatch::heard()
{
    // An idle timer means a new burst, so the bound is counted from this change.
    if (!burst_.isActive())
        since_.start();
    // A change at 0 ms waits the full 60, one at 220 ms only the 30 left of 250, and one past the
    // bound 0, never a negative interval.
    burst_.start(static_cast<int>(std::clamp<qint64>(boundMs - since_.elapsed(), 0, quietMs)));
}
