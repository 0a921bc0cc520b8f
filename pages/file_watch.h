#pragma once

#include "change_watch.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace aircraft {
class AircraftFile;
class Session;
} // namespace aircraft

// Follows the open aircraft file for another program's changes: a write in
// place or a truncation has the file read again; a new file put at its name
// (a save by replacement) is opened in its place; a name that leads nowhere
// that can be opened is told once. Our own writes keep the file's copy in
// memory equal to the file, so they are not taken for another's.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(aircraft::Session& session, QObject* parent = nullptr);

    // From now on, the file just opened.
    void follow();
    void stop();

signals:
    // The file now holds other values, read again (from a new file at its
    // name when `replaced`): every display should show them.
    void reread(bool replaced);
    // The name no longer leads to a file that can be opened, or the file can
    // no longer be read; once until the file is followed again.
    void lost(const QString& message);
    // After every look at the file, whatever it found.
    void checked();

private:
    void check();
    void look();
    void followReplacement();
    void watchFile();
    [[nodiscard]] QString quotedName() const;
    void tellLost(const QString& message);

    aircraft::Session& session_;
    aircraft::AircraftFile& file_; // the session's
    ChangeWatch watch_;
    QString path_; // the file's name as Qt spells it
    QString own_; // the open file's own name, watched; empty without one
    std::int64_t size_ = 0; // as last read
    bool lostTold_ = false;
};
