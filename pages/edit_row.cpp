#include "edit_row.h"

#include "error.h"
#include "navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RowField numberField(const char* fieldName, const aircraft::Landmarks& at)
{
    const aircraft::FieldSpec& field = *aircraft::findField(fieldName);
    return {
        [&field, &at](const aircraft::AircraftFile& file) {
            return QString::fromStdString(aircraft::showField(file, at, field));
        },
        [&field, &at](aircraft::AircraftFile& file, const QString& entry) {
            aircraft::writeEntry(file, at, field, entry.toStdString());
        },
    };
}

RowField nameField(const aircraft::NameField& name)
{
    return {
        [&name](const aircraft::AircraftFile& file) { return QString::fromStdString(aircraft::readName(file, name)); },
        [&name](aircraft::AircraftFile& file, const QString& entry) {
            aircraft::writeName(file, name, entry.toStdString());
        },
    };
}

EditRow::EditRow(QWidget* page, const EditRowControls& controls, RowField field, Navigator& navigator)
    : field_(std::move(field))
    , displayFont_(pageFont(controls.display.font))
{
    auto* caption = static_cast<QLabel*>(createControl(page, controls.caption));
    entry_ = static_cast<QLineEdit*>(createControl(page, controls.entry));
    display_ = static_cast<QLabel*>(createControl(page, controls.display));
    auto* done = static_cast<QPushButton*>(createControl(page, controls.done));

    QString what = controls.what ? QString::fromUtf8(controls.what) : caption->text().simplified();
    entry_->setAccessibleName(what);
    QObject::connect(entry_, &QLineEdit::textChanged, display_, [this](const QString& text) { showText(text); });
    QObject::connect(done, &QPushButton::clicked, page, [this, page, what, &navigator] {
        // A refused value is not left in red as if it were in the file.
        if (!navigator.write(page, what, [this](aircraft::AircraftFile& file) { field_.write(file, entry_->text()); }))
            refill(navigator.file());
    });
}

void EditRow::fill(const aircraft::AircraftFile& file) { showText(field_.show(file)); }

void EditRow::refill(const aircraft::AircraftFile& file)
{
    try {
        fill(file);
    } catch (const aircraft::AircraftError&) {
        showText(QString()); // nothing that was not read
    }
}

void EditRow::showText(const QString& text)
{
    // Displays are narrow: a long value, or a long text being typed, is set
    // smaller rather than cut off.
    display_->setText(text);
    display_->setFont(displayFont_);
    fitFont(display_, text, display_->size());
}

namespace {

// The tables keep their hand-made layout.
// clang-format off
constexpr ControlRow noticeControls[] = {
    {"Label1", Kind::label, 0, 360, 1575, 375, "  FILE MODIFIED", {9.75, false}, Look::grey},
    {"Command1", Kind::button, 240, 840, 1095, 450, "OK", {12, true}},
};
// clang-format on

} // namespace

FilMod3::FilMod3(Navigator& navigator)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(twipsRect(3930, 2745, 1590, 1665));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    createControls(this, noticeControls);
    auto* ok = control<QPushButton>(this, "Command1");
    setFocusOrder(this, {QStringLiteral("Command1")});
    // Enter as well as the space bar dismisses the notice; outside a dialog
    // a button takes Enter only when told to.
    ok->setAutoDefault(true);
    ok->setFocus();
    QObject::connect(ok, &QPushButton::clicked, this, [&navigator] { navigator.fire(PageId::filmod3, Trigger::ok); });
}
