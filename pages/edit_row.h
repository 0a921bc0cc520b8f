#pragma once

#include "controls.h"
#include "field_table.h"
#include "page.h"

#include <QFont>
#include <QKeySequence>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class Announcement;
class QLabel;
class QLineEdit;
class QPushButton;

// A button of a row that writes: DONE writes the entry's text, the gear
// buttons a value of their own.
struct WriteButton {
    ControlRow control;
    std::optional<double> value = std::nullopt;
};

// One editable value of a page: which value and its controls. Its entry and
// buttons take the focus in this order.
struct RowDescription {
    aircraft::FieldId field;
    std::optional<ControlRow> caption;
    std::optional<ControlRow> entry;
    ControlRow display;
    std::vector<WriteButton> buttons;
};

// Caption, entry, red current-value display and DONE for one value. Its
// controls call back into it: it stays where it was made.
class EditRow {
public:
    EditRow(QWidget* page, const RowDescription& description, const PageLinks& links, const aircraft::Landmarks& at);
    EditRow(const EditRow&) = delete;
    EditRow& operator=(const EditRow&) = delete;

    // Shows the value the file holds, as the file's copy in memory has it;
    // nothing for a field past the end of a file of that length. A read
    // that fails leaves it empty.
    void fill(std::int64_t fileSize);
    // Whether a change of the row of that table name is shown by this row:
    // its own field, or one written with it.
    [[nodiscard]] bool shows(std::string_view fieldName) const;
    // After the landmarks were found again: the name's room.
    void located();

private:
    void write(std::optional<double> value);
    [[nodiscard]] std::vector<aircraft::Patch> plan(std::optional<double> value) const;
    void showText(const QString& text);

    const aircraft::FieldLayout& field_;
    QString what_;
    const PageLinks& links_;
    const aircraft::Landmarks& at_;
    QLineEdit* entry_ = nullptr;
    QLabel* display_;
    struct ValueButton {
        QPushButton* button;
        double value;
    };
    std::vector<ValueButton> valueButtons_; // the gear's
    QFont displayFont_;
};

// The editable rows of a page, prepared as the page is made: the file is
// read afresh, the landmarks the page needs are located, and every display
// is filled. Every DONE uses the landmarks found then. Its rows refer to
// its links and landmarks: it stays where it was made.
class EditRows {
public:
    EditRows(QWidget* page, const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
             std::span<const RowDescription> rows);
    EditRows(const EditRows&) = delete;
    EditRows& operator=(const EditRows&) = delete;

    [[nodiscard]] const aircraft::Landmarks& landmarks() const { return landmarks_; }
    // The rows' entries and buttons, in row order.
    [[nodiscard]] QStringList focusOrder() const { return focusOrder_; }
    // Every display shows what the file's copy in memory holds.
    void fillAll();
    // The displays of the rows the change wrote show what the file holds.
    void showChanges(const aircraft::Outcome& outcome);
    // Finds the landmarks again in the file's copy in memory, for DONE and
    // the displays.
    void locate();

private:
    [[nodiscard]] std::int64_t fileSize() const;

    PageLinks links_;
    std::vector<aircraft::Landmark> needed_;
    aircraft::Landmarks landmarks_;
    std::vector<std::unique_ptr<EditRow>> rows_;
    QStringList focusOrder_;
};

// What the three edit pages share: a page window whose rows are prepared
// from the file when it is made, and Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y),
// which undo and redo the file's changes.
class EditPage : public QWidget {
    Q_OBJECT

public:
    // The displays of the rows the change wrote show what the file holds,
    // and the title is the page's caption again.
    void showChanges(const aircraft::Outcome& outcome);
    // Shows the file again after another program changed it (or put a new
    // one at its name, `replaced`), as preparing the page would, with the
    // landmarks found again, and says so in the title: nothing to dismiss.
    // The entries keep their text.
    void showOutsideChange(bool replaced);

protected:
    EditPage(const QRect& clientArea, const QString& caption);
    // Creates and fills the rows, then the navigation buttons, and sets the
    // focus order: the rows', then the buttons'; the first entry has the focus.
    void prepare(const PageLinks& links, std::initializer_list<aircraft::Landmark> needed,
                 std::span<const RowDescription> rows, std::span<const NavigationButton> buttons);
    [[nodiscard]] const aircraft::Landmarks& landmarks() const { return rows_->landmarks(); }
    // What the page shows of its landmarks beside its rows; called after
    // every finding of them.
    virtual void located() { }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Way { back, again };
    void step(Way way);
    // Reads the file again and shows every display from it, with the
    // landmarks found at the preparation. Throws AircraftError when the read
    // fails; the displays then keep what they showed.
    void showFile();
    // Says it in the title, before the caption, and to a screen reader at once.
    void tell(const QString& message);
    [[nodiscard]] static QList<QKeySequence> undoKeys();
    [[nodiscard]] static QList<QKeySequence> redoKeys();

    QString caption_;
    Announcement* announcement_;
    std::optional<PageLinks> links_;
    std::optional<EditRows> rows_;
};

// Tells the notices the file's history owes the user, once each.
void tellNotices(const PageLinks& links);
