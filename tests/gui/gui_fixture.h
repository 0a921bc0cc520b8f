#pragma once

// What the page tests share: the application under the offscreen platform,
// a current folder of their own holding sample aircraft, a Navigator whose
// beep and message box are counted and captured instead, and the ways a user
// drives the pages: rows found by their field in the pages' own row tables,
// navigation buttons by what they do.

#include "airpar.h"
#include "airpar2.h"
#include "colpar.h"
#include "controls.h"
#include "file_list.h"
#include "navigator.h"
#include "notice.h"
#include "page_table.h"
#include "sample_aircraft.h"
#include "test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Failures print texts as texts. Found by argument lookup, so not in a namespace.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace guitest {

using aircraft::FieldId;
using testfiles::Bytes;
using testfiles::sameBytes;

// The body of a page test program's main.
inline int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // The files' write histories in a folder of the run's own, not the user's.
    const QTemporaryDir state;
    if (!state.isValid())
        return 1;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    registerFontSubstitutes();
    return RUN_ALL_TESTS();
}

// A new folder, the current one for as long as this lives.
class CurrentFolder {
public:
    CurrentFolder()
        : previous_(QDir::currentPath())
    {
        if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
            throw std::runtime_error("cannot make a temporary current folder");
    }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }
    void writeBytes(const QString& name, const Bytes& bytes) const
    {
        samples::writeAircraft(path(name).toStdString(), bytes);
    }
    // Builds the aircraft, writes it and returns its bytes.
    Bytes write(const QString& name, const samples::SamplePlan& plan) const
    {
        Bytes bytes = samples::buildAircraft(plan);
        writeBytes(name, bytes);
        return bytes;
    }
    Bytes read(const QString& name) const { return samples::readWholeFile(path(name).toStdString()); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// ---- Expected bytes ----

// What writes store, in the sample builder's own names: the values of its
// places, colour slots by number (0 for A), and the name's bytes.
struct Stored {
    samples::FieldValues values = {};
    std::map<std::size_t, std::int16_t> colourSlots = {};
    std::optional<std::string> name = std::nullopt;
};

// The file the sample builder makes of the plan with these stored as well.
inline Bytes built(samples::SamplePlan plan, const Stored& stored)
{
    for (const auto& [place, value] : stored.values)
        plan.values[place] = value;
    for (const auto& [slot, value] : stored.colourSlots)
        plan.colourSlots.at(slot) = value;
    if (stored.name)
        plan.name = *stored.name;
    return samples::buildAircraft(plan);
}

// ---- What the pages show ----

inline QWidgetList visibleWindows()
{
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

inline int visibleNotices()
{
    const QWidgetList shown = visibleWindows();
    return static_cast<int>(
        std::count_if(shown.begin(), shown.end(), [](QWidget* w) { return qobject_cast<FilMod3*>(w) != nullptr; }));
}

inline QList<QMessageBox*> visibleMessageBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : visibleWindows())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            boxes << box;
    return boxes;
}

// The text of every label and entry of the page, by object name.
inline std::map<QString, QString> texts(const QWidget* page)
{
    std::map<QString, QString> all;
    for (QLabel* label : page->findChildren<QLabel*>())
        all[label->objectName()] = label->text();
    for (QLineEdit* entry : page->findChildren<QLineEdit*>())
        all[entry->objectName()] = entry->text();
    return all;
}

// Presses Tab on the page's focus widget `presses` times; the names met,
// starting with the focus widget's own.
inline QStringList tabRound(QWidget* page, qsizetype presses)
{
    QStringList met;
    for (qsizetype i = 0; i <= presses; ++i) {
        QWidget* w = page->focusWidget();
        met << (w ? w->objectName() : QStringLiteral("(none)"));
        if (w && i < presses)
            QTest::keyClick(w, Qt::Key_Tab);
    }
    return met;
}

// Closed pages are deleted once their handler has returned.
inline void deleteClosedPages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// ---- The pages' rows and buttons ----

// The edit pages with their own row tables, in focus order.
struct EditPageRows {
    PageId page;
    const char* name;
    std::vector<RowDescription> (*rows)();
};
inline const EditPageRows editPages[] = {
    {PageId::airpar, "airpar", &AirPar::rows},
    {PageId::airpar2, "airpar2", &AirPar2::rows},
    {PageId::colpar, "colpar", &ColPar::rows},
};

inline std::vector<RowDescription> rowsOf(PageId page)
{
    for (const EditPageRows& p : editPages)
        if (p.page == page)
            return p.rows();
    throw std::invalid_argument("not an edit page");
}

// The navigation buttons, by page and what they ask for.
struct NavigationName {
    PageId page;
    Trigger trigger;
    const char* name;
};
// clang-format off
inline constexpr NavigationName navigationNames[] = {
    {PageId::filepick, Trigger::exitButton, "Command1"},
    {PageId::airpar, Trigger::more, "Command22"},
    {PageId::airpar, Trigger::colors, "Command20"},
    {PageId::airpar, Trigger::returnButton, "Command5"},
    {PageId::airpar, Trigger::exitButton, "Command1"},
    {PageId::airpar2, Trigger::returnButton, "Command5"},
    {PageId::airpar2, Trigger::exitButton, "Command1"},
    {PageId::colpar, Trigger::returnButton, "Command13"},
    {PageId::colpar, Trigger::exitButton, "Command1"},
    {PageId::filmod3, Trigger::ok, "Command1"},
};
// clang-format on

// A row's controls on an open page.
struct RowControls {
    QLineEdit* entry; // null on the gear row
    QLabel* display;
    QPushButton* done; // null on the gear row
};

struct GearControls {
    QLabel* display;
    QPushButton* fixed;
    QPushButton* retractable;
};

struct Message {
    QPointer<QWidget> page;
    QString text;
};

class GuiTest : public testing::Test {
protected:
    GuiTest()
        : navigator({
            .beep = [this] { beep(); },
            .showMessage = [this](QWidget* page, const QString& text) { showMessage(page, text); },
            .tellBeforeExit = [this](const QString& text) { lastWords << text; },
            .ask =
                [this](QWidget* page, const QString& text) {
                    questions.push_back({page, text});
                    return answer;
                },
        })
    {
    }

    // The named control of an open page; throws, failing the test, if there is none.
    template <typename T = QWidget> T* find(PageId id, const char* name) const
    {
        QWidget* page = navigator.page(id);
        T* w = page ? control<T>(page, name) : nullptr;
        if (!w)
            throw std::runtime_error(std::string("no control ") + name + " on that page");
        return w;
    }

    // The row of that field, as its page's table describes it.
    RowControls row(PageId page, FieldId field) const
    {
        const RowDescription description = rowDescription(page, field);
        RowControls found{nullptr, find<QLabel>(page, description.display.name), nullptr};
        if (description.entry)
            found.entry = find<QLineEdit>(page, description.entry->name);
        for (const WriteButton& b : description.buttons)
            if (!b.value)
                found.done = find<QPushButton>(page, b.control.name);
        return found;
    }
    RowControls nameRow() const { return row(PageId::airpar, FieldId::name); }
    // Fixed Gear writes 0, Retract- able Gr 256.
    GearControls gear() const
    {
        return {row(PageId::airpar, FieldId::gearType).display, valueButton(PageId::airpar, FieldId::gearType, 0),
                valueButton(PageId::airpar, FieldId::gearType, 256)};
    }
    // The row's button that writes a value of its own.
    QPushButton* valueButton(PageId page, FieldId field, double value) const
    {
        for (const WriteButton& b : rowDescription(page, field).buttons)
            if (b.value == value)
                return find<QPushButton>(page, b.control.name);
        throw std::runtime_error("no button of that value on the row");
    }

    QPushButton* navigation(PageId page, Trigger trigger) const
    {
        for (const NavigationName& n : navigationNames)
            if (n.page == page && n.trigger == trigger)
                return find<QPushButton>(page, n.name);
        throw std::runtime_error("no such navigation button on that page");
    }
    void press(PageId page, Trigger trigger) { click(navigation(page, trigger)); }
    // Reaches the page from the flight page: the jet page by More, the colours page by Colors.
    void reach(PageId page)
    {
        if (page == PageId::airpar2)
            press(PageId::airpar, Trigger::more);
        else if (page == PageId::colpar)
            press(PageId::airpar, Trigger::colors);
    }
    void expectEveryPageClosed() const
    {
        for (const PageRow& p : pageTable())
            EXPECT_EQ(navigator.state(p.id), PageState::closed);
    }

    // A row without an entry or a DONE (the gear row) throws, failing the test.
    static void click(QPushButton* button)
    {
        if (!button)
            throw std::runtime_error("no such button");
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QLineEdit* entry, const QString& text)
    {
        if (!entry)
            throw std::runtime_error("no such entry");
        QTest::keyClicks(entry, text);
    }
    // A key pressed as a user presses it, in the active window, so that the
    // window's shortcuts see it.
    static void pressKey(QWidget* w, QKeyCombination key)
    {
        w->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(w->window()))
            throw std::runtime_error("the window did not become active");
        QTest::keyClick(w, key.key(), key.keyboardModifiers());
    }
    // Types the text into the row's entry and presses its DONE.
    static void done(const RowControls& controls, const QString& text)
    {
        type(controls.entry, text);
        click(controls.done);
    }

    FileList* fileList() const { return find<FileList>(PageId::filepick, "File1"); }
    QPoint itemCentre(const QString& name) const
    {
        const QStringList& names = fileList()->names();
        if (const auto times = names.count(name); times != 1)
            throw std::runtime_error(name.toStdString() + " is listed " + std::to_string(times) + " times");
        return fileList()->visualRect(fileList()->model()->index(int(names.indexOf(name)), 0)).center();
    }
    void highlight(const QString& name)
    {
        QTest::mouseClick(fileList()->viewport(), Qt::LeftButton, {}, itemCentre(name));
    }
    // Highlights the name in the file list with the mouse and chooses it with the key.
    void choose(const QString& name, Qt::Key key = Qt::Key_Return)
    {
        highlight(name);
        QTest::keyClick(fileList(), key);
    }

    // Beeps are counted and messages captured, unless a test asks for the
    // program's own.
    int beeps = 0;
    std::function<void()> atBeep; // a look at the pages as each beep sounds
    std::vector<Message> messages;
    QStringList lastWords; // told as the program ends
    std::vector<Message> questions; // asked, each answered by `answer`
    bool answer = true;
    bool realBeep = false;
    bool realMessageBoxes = false;
    CurrentFolder folder; // before the navigator: its pages list this folder
    Navigator navigator;

private:
    void beep()
    {
        ++beeps;
        if (atBeep)
            atBeep();
        if (realBeep)
            NavigatorSeams().beep();
    }
    void showMessage(QWidget* page, const QString& text)
    {
        if (realMessageBoxes)
            NavigatorSeams().showMessage(page, text);
        else
            messages.push_back({page, text});
    }

    static RowDescription rowDescription(PageId page, FieldId field)
    {
        for (const RowDescription& description : rowsOf(page))
            if (description.field == field)
                return description;
        throw std::runtime_error("no such row on that page");
    }
};

// The pixels that differ between the two pictures, or -1 when their sizes do.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    return differing;
}

} // namespace guitest
