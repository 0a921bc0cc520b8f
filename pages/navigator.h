#pragma once

#include "file_watch.h"
#include "help.h"
#include "messages.h"
#include "page.h"
#include "session.h"

#include <QApplication>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <string>

struct Step;

// What the shell does outside the pages: the program's own unless a test
// gives others, so that it neither blocks on a message box nor needs a speaker.
struct NavigatorSeams {
    std::function<void()> beep = [] { QApplication::beep(); };
    std::function<void(QWidget* page, const QString& message)> showMessage = showMessageBox;
    std::function<void(const QString& message)> tellBeforeExit = showLastMessage;
    // A question over the page, waited for; true for yes.
    std::function<bool(QWidget* page, const QString& question)> ask = askQuestion;
};

// The shell: owns the pages and the one open aircraft file, and runs the
// page table's transitions.
class Navigator : public QObject {
    Q_OBJECT

public:
    explicit Navigator(NavigatorSeams seams = {});
    ~Navigator() override;

    void start();
    // The file-choice transition, for a file's own name (its bytes).
    void chooseFile(const std::string& name);

    [[nodiscard]] PageState state(PageId id) const { return pages_[index(id)].state; }
    [[nodiscard]] QWidget* page(PageId id) const { return pages_[index(id)].window.get(); }
    [[nodiscard]] aircraft::AircraftFile& file() { return session_.file(); }
    [[nodiscard]] aircraft::Session& session() { return session_; }

    Help help;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        Window window; // null while closed
        PageState state = PageState::closed;
    };
    static std::size_t index(PageId id) { return static_cast<std::size_t>(id); }

    void fire(PageId page, Trigger trigger);
    void run(const Step& step, PageId from);
    void make(PageId id);
    void show(PageId id);
    void showOver(PageId id, PageId over);
    void hide(PageId id);
    void close(PageId id);
    void closeFiles();
    void exitProgram();
    void tellOpened(PageId over);
    [[nodiscard]] bool mayWrite(PageId from);
    [[nodiscard]] bool mayForce(PageId from, const QString& question);
    void showChanges(const aircraft::Outcome& outcome);
    // Another program changed the open file: every page shows it again.
    void showOutsideChange(bool replaced);
    [[nodiscard]] QWidget* shownPage() const;
    [[nodiscard]] PageLinks linksFor(PageId id);

    NavigatorSeams seams_;
    std::array<Page, 5> pages_;
    aircraft::Session session_;
    FileWatch watch_{session_, this}; // found by tests as the navigator's child
    std::string chosen_;
    QString written_; // what the newest write wrote, for its notice to tell
    // Why the open file should be written only with the user's word, until
    // they give it; empty for an ordinary aircraft file.
    QString suspicion_;
    // The user said to undo or redo in a file the history cannot prove is
    // the one its newest change left; until the next open.
    bool forced_ = false;
};
