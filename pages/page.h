#pragma once

// What a page knows of the shell: which page it is, the transitions it may
// ask for, and the few services it is handed. Pages never see the Navigator.

#include "controls.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace aircraft {
class Session;
struct Outcome;
} // namespace aircraft

enum class PageId { filepick, airpar, airpar2, colpar, filmod3 };
enum class PageState { closed, hidden, shown };
enum class Trigger { fileChosen, more, colors, returnButton, exitButton, ok, write };

// Handed to a page when it is made.
struct PageLinks {
    aircraft::Session& session; // the open aircraft file and its history
    // Asks the shell for the page's transition on that trigger.
    std::function<void(Trigger)> fire;
    // The file-choice transition, for a file's own name (its bytes).
    std::function<void(const std::string& name)> choose;
    // Tells the user something, over this page.
    std::function<void(const QString& message)> tell;
    // Before each write: whether the user wants the open file written. A
    // file that may be no aircraft, or that lies outside its folder, asks
    // them once.
    std::function<bool()> mayWrite;
    // Before an undo, redo or revert into a file that is not the one the
    // history's newest change left: whether the user wants it all the same.
    // Asked once for each open.
    std::function<bool(const QString& question)> mayForce;
    // After each write: every open page shows what it changed.
    std::function<void(const aircraft::Outcome& outcome)> written;
    // Then the write's transition, whose notice tells a screen reader what
    // was written, as the row's name and the value now shown ("Wing Area: 160").
    std::function<void(const QString& what)> confirm;
};

// A top-level window; deleted once the event that dropped it is handled,
// since a page may be dropped from inside one of its own handlers.
struct DeleteLater {
    void operator()(QWidget* w) const { w->deleteLater(); }
};
using Window = std::unique_ptr<QWidget, DeleteLater>;

// A button of a page that asks for a transition.
struct NavigationButton {
    ControlRow control;
    Trigger trigger;
};

// Creates the buttons on the page and wires each to its trigger.
void createNavigationButtons(QWidget* page, const PageLinks& links, std::span<const NavigationButton> buttons);
// The buttons' names, in table order, for a focus order.
[[nodiscard]] QStringList buttonNames(std::span<const NavigationButton> buttons);
