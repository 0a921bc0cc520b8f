#pragma once

// The pages, and the only ways between them. The Navigator runs this table.

#include "page.h"

#include <span>
#include <vector>

// What the shell does for a transition, step by step.
// showOver shows the page above the one the transition is on (a transient of it);
// announce has the notice tell assistive technologies what was written;
// tellOpened tells, over the page, what the user should know of the file
// just opened (a change put back, a file that may be no aircraft).
enum class Action {
    openChosenFile,
    tellOpened,
    closeFiles,
    show,
    showOver,
    showAfresh,
    hide,
    close,
    beep,
    announce,
    exitProgram
};

struct Step {
    Action action;
    PageId page = PageId::filepick;
};

struct Transition {
    Trigger trigger;
    std::vector<Step> steps; // in this order
};

struct PageRow {
    PageId id;
    Window (*make)(const PageLinks& links); // creates the page and prepares it
    Trigger frameClose; // what the frame's own close control means
    bool setsHelpFile; // preparing it makes F1 show the help
    std::vector<Transition> transitions;
};

[[nodiscard]] std::span<const PageRow> pageTable();
[[nodiscard]] const PageRow& pageRow(PageId id);
