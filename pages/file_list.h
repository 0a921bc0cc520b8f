#pragma once

#include <QListView>
#include <QString>
#include <QStringList>

class FileListRows;

// A list of names, one row each, held as they are given: no item object
// for each row, so that a folder of thousands is listed without a wait.
// While it holds nothing it says in grey what it would hold.
class FileList : public QListView {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent);
    // While it holds no name, its accessible description is the empty text,
    // as it is painted.
    void setNames(const QStringList& names);
    [[nodiscard]] const QStringList& names() const;
    // Every row this size, so that the list need measure none; an invalid
    // size has each row measured.
    void setRowSize(QSize size);
    void setEmptyText(const QString& text);
    [[nodiscard]] const QString& emptyText() const { return emptyText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    FileListRows* rows_;
    QString emptyText_;
};
