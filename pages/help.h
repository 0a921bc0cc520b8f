#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QTextBrowser;

// F1 on any page shows the help file, once one was set: the program's own,
// never a file from the aircraft folder.
class Help : public QObject {
public:
    Help();
    ~Help() override;

    void setFile(const QString& name) { file_ = name; }
    void closeViewer();
    [[nodiscard]] QTextBrowser* viewer() const { return viewer_.get(); }

    // Where the help file is looked for: beside the program in a build,
    // and where it is installed.
    QStringList folders;
    // Tells that the file was not found.
    std::function<void(const QString& message)> tell;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void makeViewer();
    void fitScreen();

    QString file_;
    std::unique_ptr<QTextBrowser> viewer_;
};
