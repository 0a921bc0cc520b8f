#include "file_watch.h"

#include "error.h"
#include "messages.h"
#include "session.h"
#include "shown_file_name.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString fromCore(const std::string& text) { return QString::fromStdString(text); }

} // namespace

FileWatch::FileWatch(aircraft::Session& session, QObject* parent)
    : QObject(parent)
    , session_(session)
    , file_(session.file())
{
    connect(&watch_, &ChangeWatch::changed, this, &FileWatch::check);
}

void FileWatch::follow()
{
    stop();
    path_ = QFile::decodeName(QByteArray::fromStdString(file_.name()));
    // The folder hears a new file put at the name, or the name removed.
    watch_.watch(QFileInfo(path_).path());
    watchFile();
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
    own_.clear();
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
    // A watch stays with the file it was set on, and Qt drops one whose file
    // moves: set again, the name's is on the file now at the name.
    watchFile();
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
        session_.reopen();
    } catch (const aircraft::AircraftError& e) {
        tellLost(QStringLiteral("Another program replaced %1 with a file that cannot be used (%2): until it can, "
                                "DONE writes nothing. Return leads back to the list.")
                     .arg(quotedName(), fromCore(e.what())));
        return;
    }
    // The new file is watched only now that it is open: what another
    // program wrote to it before is read again after.
    watchFile();
    file_.refresh();
    lostTold_ = false;
    size_ = file_.size();
    emit reread(true);
}

void FileWatch::watchFile()
{
    // A name Qt cannot spell back to its bytes (one that is not UTF-8) would
    // watch another file; the open file itself is heard through the name
    // the system gives it, whatever its own.
    if (QFile::encodeName(path_).toStdString() == file_.name())
        watch_.watch(path_);
    const QString own = QFile::decodeName(QByteArray::fromStdString(file_.nameOfOpenFile()));
    if (own != own_) {
        watch_.unwatch(own_); // a file no longer open
        own_ = own;
    }
    watch_.watch(own_);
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
