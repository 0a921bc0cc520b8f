#include "edit_row.h"

#include "changes.h"
#include "error.h"
#include "numbers.h"
#include "wrapping_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QTime>

#include <type_traits>

// Rows are reached through references and captured pointers: neither may move.
static_assert(!std::is_move_constructible_v<EditRow> && !std::is_move_assignable_v<EditRow>);
static_assert(!std::is_move_constructible_v<EditRows> && !std::is_move_assignable_v<EditRows>);

EditRow::EditRow(QWidget* page, const RowDescription& description, const PageLinks& links,
                 const aircraft::Landmarks& at)
    : field_(description.field)
    , what_(description.what)
    , links_(links)
    , at_(at)
    , displayFont_(pageFont(description.display.font))
{
    if (description.caption) {
        auto* caption = createControl<QLabel>(page, *description.caption);
        if (what_.isEmpty())
            what_ = caption->text().simplified();
    }
    display_ = createControl<QLabel>(page, description.display);
    if (description.entry) {
        entry_ = createControl<QLineEdit>(page, *description.entry);
        entry_->setAccessibleName(what_);
        QObject::connect(entry_, &QLineEdit::textChanged, display_, [this](const QString& text) { showText(text); });
        // Enter in the entry presses the row's DONE.
        QObject::connect(entry_, &QLineEdit::returnPressed, page, [this] { write(std::nullopt); });
    }
    for (const WriteButton& b : description.buttons) {
        auto* button = createControl<WrappingButton>(page, b.control);
        QObject::connect(button, &QPushButton::clicked, page, [this, value = b.value] { write(value); });
    }
    located();
}

void EditRow::located()
{
    if (!field_ && entry_) {
        // The name can never reach the terminator or the bytes after it.
        entry_->setMaxLength(static_cast<int>(std::max<std::int64_t>(nameField().capacity(), 0)));
    }
}

void EditRow::fill()
{
    try {
        const aircraft::AircraftFile& file = links_.file;
        showText(QString::fromStdString(field_ ? aircraft::showField(file, at_, aircraft::fieldLayout(*field_))
                                               : aircraft::readName(file, nameField())));
    } catch (const aircraft::AircraftError&) {
        showText(QString()); // nothing that was not read
        throw;
    }
}

std::vector<aircraft::Patch> EditRow::plan(std::optional<double> value) const
{
    const std::string text = entry_ ? entry_->text().toStdString() : std::string();
    if (!field_)
        return {aircraft::planName(links_.file, nameField(), text)};
    const aircraft::FieldLayout& field = aircraft::fieldLayout(*field_);
    return value ? aircraft::planField(field, at_, *value, aircraft::ValueText(*value))
                 : aircraft::planEntry(field, at_, text);
}

void EditRow::write(std::optional<double> value)
{
    try {
        const aircraft::Row rows[] = {field_};
        aircraft::commit(links_.file, at_, rows, plan(value));
    } catch (const aircraft::AircraftError& e) {
        links_.tell(what_ + QStringLiteral(": ") + QString::fromStdString(e.what()) + QLatin1Char('.'));
        // A refused value is not left in red as if it were in the file.
        try {
            fill();
        } catch (const aircraft::AircraftError&) {
        }
        return;
    }
    // A button of its own value shows what it wrote; DONE keeps the echo.
    if (value) {
        const std::int64_t stored[] = {static_cast<std::int64_t>(*value)};
        showText(QString::fromStdString(aircraft::shownText(aircraft::fieldLayout(*field_), stored)));
    }
    links_.fire(Trigger::write);
}

void EditRow::showText(const QString& text)
{
    // Displays are narrow: a long value, or a long text being typed, is set
    // smaller rather than cut off.
    display_->setText(text);
    display_->setFont(displayFont_);
    fitFont(display_, text, display_->size());
}

EditRows::EditRows(QWidget* page, const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
                   std::span<const RowDescription> rows)
    : links_(links)
    , needed_(needed)
{
    links_.file.refresh(); // as the file is now, not as it was opened
    locate();
    for (const RowDescription& description : rows) {
        rows_.push_back(std::make_unique<EditRow>(page, description, links_, landmarks_));
        rows_.back()->fill();
        if (description.entry)
            focusOrder_ << QString::fromLatin1(description.entry->name);
        for (const WriteButton& b : description.buttons)
            focusOrder_ << QString::fromLatin1(b.control.name);
    }
}

void EditRows::locate()
{
    for (aircraft::Landmark l : needed_) {
        const aircraft::Landmarks one = aircraft::locate(links_.file, {l});
        const auto i = static_cast<std::size_t>(l);
        landmarks_.at[i] = one.at[i];
        landmarks_.found[i] = one.found[i];
    }
}

void EditRows::locateAndFill()
{
    locate();
    for (const auto& row : rows_)
        row->located();
    std::optional<aircraft::AircraftError> failed;
    for (const auto& row : rows_) {
        try {
            row->fill();
        } catch (const aircraft::AircraftError& e) {
            failed = e;
        }
    }
    if (failed)
        throw *failed;
}

EditPage::EditPage(const QRect& clientArea, const QString& caption)
    : caption_(caption)
{
    setUpPage(this, clientArea, caption);
}

void EditPage::showOutsideChange(bool replaced)
{
    try {
        rows_->locateAndFill();
    } catch (const aircraft::AircraftError&) {
        // What was not read shows nothing; the watch tells the failure.
    }
    located();
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    setWindowTitle((replaced ? QStringLiteral("Read again at %1: another program replaced the file; DONE writes to "
                                              "the new one.  %2")
                             : QStringLiteral("Read again at %1: another program changed the file.  %2"))
                       .arg(time, caption_.trimmed()));
}

void EditPage::prepare(const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
                       std::span<const RowDescription> rows, std::span<const NavigationButton> buttons)
{
    rows_.emplace(this, links, needed, rows);
    createNavigationButtons(this, links, buttons);
    setFocusOrder(this, rows_->focusOrder() << buttonNames(buttons));
    control(this, "Text1")->setFocus();
}
