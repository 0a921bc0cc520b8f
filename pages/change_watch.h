#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

// Hears the system tell of changes to some files and folders (names added,
// removed or renamed in a folder; a file written, replaced or removed) and
// says so once per burst: after a short quiet, and never later than a
// bound after the burst's first change, so that a program writing without
// pause is still followed.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(QObject* parent = nullptr);

    // Watches the path (a file or a folder) from now on, as it is now: a
    // file put in its place later is watched once this is called again.
    void watch(const QString& path);
    void unwatch(const QString& path);
    void stopAll();

    static constexpr int quietMs = 60;
    static constexpr int boundMs = 250;

signals:
    void changed();

private:
    void heard();

    QFileSystemWatcher watcher_;
    QTimer burst_;
    QElapsedTimer since_; // the burst's first change
};
