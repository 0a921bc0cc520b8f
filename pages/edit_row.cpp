#include "edit_row.h"

#include "announcement.h"
#include "error.h"
#include "fonts.h"
#include "messages.h"
#include "numbers.h"
#include "rules.h"
#include "session.h"
#include "wrapping_button.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTime>
#include <QWindow>

#include <algorithm>
#include <type_traits>

// Rows are reached through references and captured pointers: neither may move.
static_assert(!std::is_move_constructible_v<EditRow> && !std::is_move_assignable_v<EditRow>);
static_assert(!std::is_move_constructible_v<EditRows> && !std::is_move_assignable_v<EditRows>);

namespace {

QString fromCore(const std::string& text) { return QString::fromStdString(text); }

// What the gear buttons say to a screen reader of the type the file holds.
QString gearDescription(const QString& shown)
{
    return shown.isEmpty() ? QStringLiteral("Gear type set: neither fixed nor retractable")
                           : QStringLiteral("Gear type set: %1").arg(shown);
}

// The word the gear's display shows for a type's value.
QString gearWord(double value)
{
    for (const aircraft::GearType& type : aircraft::gearTypes)
        if (type.stored == value)
            return QString::fromUtf8(type.word.data(), static_cast<qsizetype>(type.word.size()));
    return {};
}

// What a row's entry says to a screen reader of the display beside it: an
// unused colour slot shows blanks, a field the file is too short for nothing.
QString shownDescription(const QString& shown)
{
    const QString words = shown.trimmed();
    if (words.isEmpty())
        return shown.isEmpty() ? QStringLiteral("Shown: nothing") : QStringLiteral("Shown: blank");
    return QStringLiteral("Shown: %1").arg(words);
}

} // namespace

void tellNotices(const PageLinks& links)
{
    QStringList told;
    for (const std::string& notice : links.session.takeNotices())
        told << sentence(fromCore(notice));
    if (!told.isEmpty())
        links.tell(told.join(QLatin1Char('\n')));
}

EditRow::EditRow(QWidget* page, const RowDescription& description, const PageLinks& links,
                 const aircraft::Landmarks& at)
    : field_(aircraft::fieldLayout(description.field))
    , what_(fromCore(aircraft::peopleName(field_.name)))
    , links_(links)
    , at_(at)
    , displayFont_(pageFont(description.display.font))
{
    if (description.caption)
        createControl<QLabel>(page, *description.caption);
    display_ = createControl<QLabel>(page, description.display);
    if (description.entry) {
        entry_ = createControl<QLineEdit>(page, *description.entry);
        entry_->setAccessibleName(what_);
        QObject::connect(entry_, &QLineEdit::textChanged, display_, [this](const QString& text) { showText(text); });
        // Enter in the entry presses the row's DONE, but only for text typed
        // since the last: a stray Enter writes nothing.
        QObject::connect(entry_, &QLineEdit::returnPressed, page, [this] {
            if (entry_->isModified())
                write(std::nullopt);
        });
    }
    for (const WriteButton& b : description.buttons) {
        auto* button = createControl<WrappingButton>(page, b.control);
        if (b.value) {
            // Checked while the file holds its value.
            button->setCheckable(true);
            valueButtons_.push_back({button, *b.value});
        } else
            button->setAccessibleName(QStringLiteral("DONE: ") + what_);
        QObject::connect(button, &QPushButton::clicked, page, [this, value = b.value] { write(value); });
    }
    located();
}

void EditRow::located()
{
    // A text, one byte a character, can never reach past its field: the
    // name's terminator and the bytes after it.
    if (field_.width == aircraft::Width::text && entry_)
        entry_->setMaxLength(aircraft::placeCount(field_, at_));
}

void EditRow::fill(std::int64_t fileSize)
{
    try {
        // A short file holds no value there, not a 0.
        showText(aircraft::liesWithin(field_, at_, fileSize)
                     ? fromCore(aircraft::showField(links_.session.file(), at_, field_))
                     : QString());
    } catch (const aircraft::AircraftError&) {
        showText(QString()); // nothing that was not read
        throw;
    }
}

bool EditRow::shows(std::string_view fieldName) const
{
    const aircraft::FieldLayout* changed = aircraft::findField(fieldName);
    return changed != nullptr && aircraft::writtenBy(*changed, field_.id);
}

std::vector<aircraft::Patch> EditRow::plan(std::optional<double> value) const
{
    return value ? aircraft::planField(field_, at_, *value, aircraft::ValueText(*value))
                 : aircraft::planEntry(links_.session.file(), field_, at_,
                                       entry_ ? entry_->text().toStdString() : std::string());
}

void EditRow::write(std::optional<double> value)
{
    if (!links_.mayWrite())
        return;
    aircraft::Outcome outcome;
    try {
        const aircraft::FieldId rows[] = {field_.id};
        outcome = links_.session.commit(at_, rows, plan(value));
    } catch (const aircraft::AircraftError& e) {
        links_.tell(sentence(what_ + QStringLiteral(": ") + fromCore(e.what())));
        // A refused value is not left in red as if it were in the file.
        try {
            fill(links_.session.file().size());
        } catch (const aircraft::AircraftError&) {
        }
        tellNotices(links_);
        return;
    }
    if (entry_) {
        // Typed text is used up: Enter waits for new typing, and Ctrl+Z
        // undoes the write, not the typing (setting the text clears both).
        entry_->setText(entry_->text());
    }
    // The red displays show what the file now holds, not what was typed.
    try {
        fill(links_.session.file().size());
    } catch (const aircraft::AircraftError&) {
    }
    links_.written(outcome);
    links_.confirm(what_ + QStringLiteral(": ") + display_->text().trimmed());
    tellNotices(links_);
}

void EditRow::showText(const QString& text)
{
    // Displays are narrow: a long value, or a long text being typed, is set
    // smaller rather than cut off.
    display_->setText(text);
    display_->setFont(displayFont_);
    fitFont(display_, text, display_->size());
    // A screen reader hears the value beside the entry, and the gear's type.
    if (entry_)
        entry_->setAccessibleDescription(shownDescription(text));
    for (const ValueButton& b : valueButtons_) {
        b.button->setAccessibleDescription(gearDescription(text));
        b.button->setChecked(text == gearWord(b.value));
    }
}

EditRows::EditRows(QWidget* page, const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
                   std::span<const RowDescription> rows)
    : links_(links)
    , needed_(needed)
{
    links_.session.file().refresh(); // as the file is now, not as it was opened
    locate();
    const std::int64_t size = links_.session.file().size();
    for (const RowDescription& description : rows) {
        rows_.push_back(std::make_unique<EditRow>(page, description, links_, landmarks_));
        rows_.back()->fill(size);
        if (description.entry)
            focusOrder_ << QString::fromLatin1(description.entry->name);
        for (const WriteButton& b : description.buttons)
            focusOrder_ << QString::fromLatin1(b.control.name);
    }
}

void EditRows::locate()
{
    for (aircraft::Landmark l : needed_) {
        const aircraft::Landmarks one = aircraft::locate(links_.session.file(), {l});
        const auto i = static_cast<std::size_t>(l);
        landmarks_.at[i] = one.at[i];
        landmarks_.found[i] = one.found[i];
    }
    for (const auto& row : rows_)
        row->located();
}

// The file's length now; 0 when the system cannot tell, so that nothing
// is shown that was not read.
std::int64_t EditRows::fileSize() const
{
    try {
        return links_.session.file().size();
    } catch (const aircraft::AircraftError&) {
        return 0;
    }
}

void EditRows::fillAll()
{
    const std::int64_t size = fileSize();
    std::optional<aircraft::AircraftError> failed;
    for (const auto& row : rows_) {
        try {
            row->fill(size);
        } catch (const aircraft::AircraftError& e) {
            failed = e;
        }
    }
    if (failed)
        throw *failed;
}

void EditRows::showChanges(const aircraft::Outcome& outcome)
{
    const std::int64_t size = fileSize();
    for (const auto& row : rows_)
        for (const aircraft::FieldChange& f : outcome.fields)
            if (row->shows(f.field)) {
                try {
                    row->fill(size);
                } catch (const aircraft::AircraftError&) {
                }
                break;
            }
}

EditPage::EditPage(const QRect& clientArea, const QString& caption)
    : caption_(caption)
    , announcement_(new Announcement(this))
{
    setUpPage(this, clientArea, caption);
}

void EditPage::showChanges(const aircraft::Outcome& outcome)
{
    rows_->showChanges(outcome);
    setWindowTitle(caption_);
}

void EditPage::showOutsideChange(bool replaced)
{
    rows_->locate();
    located();
    try {
        rows_->fillAll();
    } catch (const aircraft::AircraftError&) {
        // The watch tells the failure.
    }
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    tell(QStringLiteral("Read again %1: %2 by another program.")
             .arg(time, replaced ? QStringLiteral("replaced") : QStringLiteral("changed")));
}

void EditPage::prepare(const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
                       std::span<const RowDescription> rows, std::span<const NavigationButton> buttons)
{
    links_.emplace(links);
    rows_.emplace(this, *links_, needed, rows);
    createNavigationButtons(this, links, buttons);
    setFocusOrder(this, rows_->focusOrder() << buttonNames(buttons));
    control(this, "Text1")->setFocus();

    // Ctrl+Z undoes the file's newest change; where the focused entry holds
    // typing it can undo, the entry has the key first (see eventFilter).
    // The keys work from the notice too, which a DONE makes the active
    // window: only one edit page is ever shown at a time.
    auto* undo = new QShortcut(this);
    undo->setContext(Qt::ApplicationShortcut);
    undo->setKeys(undoKeys());
    QObject::connect(undo, &QShortcut::activated, this, [this] { step(Way::back); });
    auto* redo = new QShortcut(this);
    redo->setContext(Qt::ApplicationShortcut);
    redo->setKeys(redoKeys());
    QObject::connect(redo, &QShortcut::activated, this, [this] { step(Way::again); });
    for (QLineEdit* entry : findChildren<QLineEdit*>())
        entry->installEventFilter(this);
}

QList<QKeySequence> EditPage::undoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Undo);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Z)))
        keys << QKeySequence(Qt::CTRL | Qt::Key_Z);
    return keys;
}

QList<QKeySequence> EditPage::redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& k : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (!keys.contains(k))
            keys << k;
    return keys;
}

bool EditPage::eventFilter(QObject* watched, QEvent* event)
{
    // An entry takes Ctrl+Z and the redo keys for its own typing even when
    // it has none to undo; then they are the page's.
    auto* entry = qobject_cast<QLineEdit*>(watched);
    if (!entry || event->type() != QEvent::ShortcutOverride)
        return false;
    const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
    if ((undoKeys().contains(key) && !entry->isUndoAvailable())
        || (redoKeys().contains(key) && !entry->isRedoAvailable())) {
        event->ignore();
        return true;
    }
    return false;
}

void EditPage::step(Way way)
{
    // From the page or a window over it (the notice, a message), not from
    // the help.
    const QWidget* active = QApplication::activeWindow();
    const QWindow* over = active && active->windowHandle() ? active->windowHandle()->transientParent() : nullptr;
    if (active != this && over != windowHandle())
        return;
    if (!links_->mayWrite())
        return;
    const auto take = [&](aircraft::Force force) {
        return way == Way::back ? links_->session.undo(force) : links_->session.redo(force);
    };
    aircraft::Outcome outcome;
    try {
        try {
            outcome = take(aircraft::Force::no);
        } catch (const aircraft::AircraftError& e) {
            const QString allTheSame = way == Way::back ? QStringLiteral(" Undo it all the same, where the file "
                                                                         "still holds what that change left?")
                                                        : QStringLiteral(" Redo it all the same, where the file "
                                                                         "still holds what that change left?");
            if (e.cause() != aircraft::Cause::notRecordedFile)
                throw;
            if (!links_->mayForce(sentence(fromCore(e.what())) + allTheSame))
                return; // the question told it all
            outcome = take(aircraft::Force::yes);
        }
    } catch (const aircraft::AircraftError& e) {
        links_->tell(sentence(fromCore(e.what())));
        // Another program may have changed what it refused to touch.
        try {
            showFile();
        } catch (const aircraft::AircraftError&) {
        }
        tellNotices(*links_);
        return;
    }
    links_->written(outcome);
    // What was taken back or brought again, in the title: nothing to dismiss.
    QStringList what;
    for (const aircraft::FieldChange& f : outcome.fields) {
        const aircraft::FieldLayout* layout = aircraft::findField(f.field);
        if (!layout || layout->with)
            continue; // shown with the row it goes with
        // Short, for a title bar: a text in quotes, without what pads it.
        auto shown = [layout](const std::string& text) {
            return layout->width == aircraft::Width::text
                       ? QLatin1Char('"') + fromCore(std::string(aircraft::withoutPadding(*layout, text)))
                             + QLatin1Char('"')
                       : fromCore(text).trimmed();
        };
        what << QStringLiteral("%1 from %2 to %3")
                    .arg(fromCore(aircraft::peopleName(f.field)), shown(f.before), shown(f.after));
    }
    tell(QStringLiteral("%1: %2.").arg(way == Way::back ? QStringLiteral("Undone") : QStringLiteral("Redone"),
                                       what.join(QStringLiteral("; "))));
    tellNotices(*links_);
}

void EditPage::tell(const QString& message)
{
    // Its start is what a narrow title bar shows.
    setWindowTitle(message + QStringLiteral("  ") + caption_.trimmed());
    announcement_->say(message);
}

void EditPage::showFile()
{
    links_->session.file().refresh();
    rows_->fillAll();
}
