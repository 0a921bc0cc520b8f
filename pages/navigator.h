#pragma once

#include "aircraft_file.h"
#include "controls.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QTextBrowser;
class QWidget;

enum class PageId { filepick, airpar, airpar2, colpar, filmod3 };
enum class PageState { closed, hidden, shown };
enum class Trigger { fileChosen, more, colors, returnButton, exitButton, ok, write };

// Owns the pages and the one open aircraft file, and moves between pages by
// its transition table.
class Navigator : public QObject {
public:
    Navigator();
    ~Navigator() override;

    void start();
    // Carries out the transition the trigger asks for on that page.
    void fire(PageId page, Trigger trigger);
    // The file-choice trigger, for the named file of the current folder.
    // The name is the file's own bytes, which need not be valid UTF-8.
    void chooseFile(const std::string& name);
    // Runs one write of a page and confirms it; a failure is reported on the
    // page instead and nothing is confirmed. Returns whether it wrote.
    bool write(QWidget* page, const QString& what, const std::function<void(aircraft::AircraftFile&)>& op);

    void show(PageId id);
    void hide(PageId id);
    void close(PageId id);
    void exitProgram();
    void setHelpFile(const QString& name);

    PageState state(PageId id) const;
    QWidget* page(PageId id) const;
    aircraft::AircraftFile& file() { return file_; }
    QTextBrowser* helpViewer() const { return help_.get(); }

    // Seams, so that tests neither block on a message box nor need a speaker.
    std::function<void()> beep;
    std::function<void(QWidget* page, const QString& message)> showMessage;
    std::function<void(const QString& message)> tellBeforeExit;
    // Where F1 looks for the help file.
    QStringList helpFolders;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Action { openChosenFile, closeFiles, show, showAfresh, hide, close, exitProgram };
    struct Step {
        Action action;
        PageId page = PageId::filepick;
    };
    void run(const Step& step);
    QWidget* create(PageId id);
    std::optional<PageId> idOf(const QObject* page) const;
    void showHelp();
    static std::size_t index(PageId id) { return static_cast<std::size_t>(id); }

    std::array<QWidget*, 5> pages_{}; // null while closed
    std::array<PageState, 5> states_{};
    aircraft::AircraftFile file_;
    std::string chosen_;
    QString helpFile_;
    std::unique_ptr<QTextBrowser> help_;
};

// A button of a page that asks the Navigator for a transition.
struct NavigationButton {
    ControlRow control;
    Trigger trigger;
};

// Creates the buttons on the page and wires each to its trigger.
void createNavigationButtons(QWidget* page, Navigator& navigator, PageId id, std::span<const NavigationButton> buttons);
// The buttons' names, in table order, for a focus order.
QStringList buttonNames(std::span<const NavigationButton> buttons);
