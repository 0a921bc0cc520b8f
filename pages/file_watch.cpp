#include "file_watch.h"

#include "aircraft_file.h"
#include "error.h"
#include "messages.h"
#include "shown_file_name.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString fromCore(const std::string& text) { return QString::fromStdString(text); }

} // namespace

FileWatch::FileWatch(aircraft::AircraftFile& file, QObject* parent)
    : QObject(parent)
    , file_(file)
{
    connect(&watch_, &ChangeWatch::changed, this, &FileWatch::check);
}

void FileWatch::follow()
{
    stop();
    path_ = QFile::decodeName(QByteArray::fromStdString(file_.name()));
    // The folder hears a new file put at the name, or the name removed.
    watch_.watch(QFileInfo(path_).path());
    watch_.watch(path_);
    lostTold_ = false;
    try {
        size_ = file_.size();
    } catch (const aircraft::AircraftError&) {
        size_ = 0;
    }
}

void FileWatch::stop()
{
    watch_.stopAll();
    path_.clear();
}

void FileWatch::check()
{
    look();
    emit checked();
}

void FileWatch::look()
{
    if (path_.isEmpty() || !file_.isOpen())
        return;
    // The file's watch stays with the file it was set on: after a
    // replacement it is set again on the one now at the name.
    watch_.watch(path_);
    try {
        switch (file_.atName()) {
        case aircraft::AircraftFile::AtName::nothing:
            tellLost(QStringLiteral("Another program removed %1: until a file of that name is back, DONE writes "
                                    "nothing. Return leads back to the list.")
                         .arg(quotedName()));
            return;
        case aircraft::AircraftFile::AtName::another: followReplacement(); return;
        case aircraft::AircraftFile::AtName::opened: break;
        }
        const std::int64_t size = file_.size();
        const auto before = file_.readBytes(1, aircraft::AircraftFile::cachedBytes);
        file_.refresh();
        lostTold_ = false;
        if (size == size_ && file_.readBytes(1, aircraft::AircraftFile::cachedBytes) == before)
            return; // ours, or nothing that shows
        size_ = size;
        emit reread(false);
    } catch (const aircraft::AircraftError& e) {
        tellLost(sentence(fromCore(e.what())));
    }
}

void FileWatch::followReplacement()
{
    try {
        file_.reopen();
    } catch (const aircraft::AircraftError& e) {
        tellLost(QStringLiteral("Another program replaced %1 with a file that cannot be used (%2): until it can, "
                                "DONE writes nothing. Return leads back to the list.")
                     .arg(quotedName(), fromCore(e.what())));
        return;
    }
    lostTold_ = false;
    size_ = file_.size();
    emit reread(true);
}

QString FileWatch::quotedName() const
{
    return QLatin1Char('"') + fromCore(aircraft::shownFileName(file_.name())) + QLatin1Char('"');
}

void FileWatch::tellLost(const QString& message)
{
    if (!std::exchange(lostTold_, true))
        emit lost(message);
}
