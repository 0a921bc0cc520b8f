#pragma once

#include "controls.h"
#include "layout.h"

#include <QFont>
#include <QWidget>

#include <functional>

class Navigator;
class QLabel;
class QLineEdit;
class QPushButton;

// What a row shows from the file and how it writes its entry's text.
struct RowField {
    std::function<QString(const aircraft::AircraftFile&)> show;
    std::function<void(aircraft::AircraftFile&, const QString& entry)> write;
};

// A number field of the field table, at the positions the page located.
RowField numberField(const char* fieldName, const aircraft::Landmarks& at);
// The aircraft's name.
RowField nameField(const aircraft::NameField& name);

struct EditRowControls {
    ControlRow caption, entry, display, done;
    const char* what = nullptr; // the value's name in messages; the caption's words by default
};

// Caption, entry, red current-value display and DONE for one value.
class EditRow {
public:
    EditRow(QWidget* page, const EditRowControls& controls, RowField field, Navigator& navigator);
    EditRow(const EditRow&) = delete;
    EditRow& operator=(const EditRow&) = delete;

    // Shows the value in the file.
    void fill(const aircraft::AircraftFile& file);
    // The same, after a refused DONE; a read that fails leaves it empty.
    void refill(const aircraft::AircraftFile& file);

    QLineEdit* entry() const { return entry_; }
    QLabel* display() const { return display_; }

private:
    void showText(const QString& text);

    RowField field_;
    QFont displayFont_;
    QLineEdit* entry_;
    QLabel* display_;
};

// The small notice that follows every write.
class FilMod3 : public QWidget {
public:
    explicit FilMod3(Navigator& navigator);
};
