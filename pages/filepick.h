#pragma once

#include "change_watch.h"
#include "page.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class FileList;

// filepick, the welcome page: lists the current folder's aircraft files and opens the
// one the user chooses.
class FilePick : public QWidget {
    Q_OBJECT

public:
    explicit FilePick(const PageLinks& links);

    struct Listed {
        QString shown; // with replacement characters where the name is not UTF-8
        std::string name; // the name's own bytes, to open it by
    };
    // The current folder's aircraft files (aircraftFilesIn), sorted by name
    // without regard to case. What the system says of a folder it cannot
    // read goes to `unreadable`, if given; it is left empty otherwise.
    static std::vector<Listed> aircraftFiles(std::optional<std::string>* unreadable = nullptr);
    // Lists the folder again, as another program left it: the highlighted
    // name stays highlighted where it is still listed.
    void relist();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseHighlighted();
    // Lists files_; with none, says why (`unreadable`: what the system said of the folder).
    void showNames(const std::optional<std::string>& unreadable);
    void measureRowsOnce(const QStringList& names);

    std::function<void(const std::string&)> choose_;
    std::vector<Listed> files_; // in the list's order
    FileList* list_;
    ChangeWatch folder_;
};
