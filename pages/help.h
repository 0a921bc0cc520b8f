#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QTextBrowser;
class QWidget;

// F1 on any page shows the help file, once one was set: the program's own,
// never a file from the aircraft folder.
class Help : public QObject {
    Q_OBJECT

public:
    // `tell` tells that the file was not found.
    explicit Help(std::function<void(const QString& message)> tell);
    ~Help() override;

    void setFile(const QString& name) { file_ = name; }
    // F1 on the window shows the help; before a file is set it does nothing.
    void addKeyTo(QWidget* window);
    void closeViewer();
    [[nodiscard]] QTextBrowser* viewer() const { return viewer_.get(); }

    // Where the help file is looked for: beside the program in a build,
    // and where it is installed.
    QStringList folders;

private:
    void show();
    void makeViewer();
    void fitScreen();

    std::function<void(const QString& message)> tell_;
    QString file_;
    std::unique_ptr<QTextBrowser> viewer_;
};
