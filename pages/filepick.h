#pragma once

#include <QWidget>

class Navigator;
class QListWidget;

// The welcome page: lists the current folder's aircraft files and opens the
// one the user chooses.
class FilePick : public QWidget {
public:
    explicit FilePick(Navigator& navigator);

    // Regular, visible files of the folder named *.AIR in any letter case,
    // sorted by name without regard to case.
    static QStringList aircraftFiles(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseHighlighted();
    void measureRowsOnce(const QStringList& names);

    Navigator& navigator_;
    QListWidget* list_;
};
