/*
 * Shows messages and questions as plain-text boxes. The box over a page returns at once and
 * deletes itself when closed; the other two live on the stack and block until answered. Two small
 * helpers prepare the text that messages quote.
 */
#include "messages.h"

#include "shown_file_name.h"

#include <QMessageBox>

void showMessageBox(QWidget* page, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("vantorel4"), message, QMessageBox::Ok, page);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

void showLastMessage(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("vantorel4"), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString sentence(const QString& text) { return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'); }

bool askQuestion(QWidget* page, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("vantorel4"), question, QMessageBox::Yes | QMessageBox::No,
                    page);
    box.setTextFormat(Qt::PlainText);
    // No is the default button, so Enter pressed without reading does not agree.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString shownFileName(const std::string& bytes) { return QString::fromStdString(aircraft::shownFileName(bytes)); }
