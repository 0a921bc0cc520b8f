#include "help.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QWindow>

#include <algorithm>

// The help's viewer: its own class, so that assistive technologies are
// given it as a document.
class HelpViewer : public QTextBrowser {
    Q_OBJECT

public:
    using QTextBrowser::QTextBrowser;
};

namespace {

// The help to assistive technologies: a document, read at its caret, whose
// offsets are the positions of its text.
class HelpDocument : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpDocument(HelpViewer* viewer)
        : QAccessibleWidget(viewer, QAccessible::Document)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = viewer()->textCursor();
        const bool selected = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = selected ? cursor.selectionStart() : 0;
        *endOffset = selected ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return viewer()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = viewer()->textCursor();
        cursor.clearSelection();
        viewer()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = viewer()->textCursor();
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        viewer()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return viewer()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = viewer()->textCursor();
        cursor.setPosition(clamped(position));
        viewer()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return plainText().mid(startOffset, endOffset - startOffset);
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    // As the viewer lays it out: a line is one of its lines on the screen.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        if (offset == -2)
            offset = cursorPosition();
        if (offset < 0 || offset > characterCount())
            return {};
        QTextCursor cursor(viewer()->document());
        cursor.setPosition(offset);
        const auto [start, end] = QAccessible::qAccessibleTextBoundaryHelper(cursor, boundaryType);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
    int characterCount() const override { return static_cast<int>(plainText().size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(viewer()->document());
        cursor.setPosition(clamped(offset));
        const QRect at = viewer()->cursorRect(cursor);
        return QRect(viewer()->viewport()->mapToGlobal(at.topLeft()), at.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return viewer()->cursorForPosition(viewer()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        setSelection(0, startIndex, endIndex);
        viewer()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    HelpViewer* viewer() const { return static_cast<HelpViewer*>(widget()); }
    QString plainText() const { return viewer()->document()->toPlainText(); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* documentFactory(const QString&, QObject* object)
{
    auto* viewer = qobject_cast<HelpViewer*>(object);
    return viewer ? new HelpDocument(viewer) : nullptr;
}

QStringList programHelpFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder, QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(VANTOREL4_DATADIR)))};
}

} // namespace

Help::Help(std::function<void(const QString& message)> tell)
    : folders(programHelpFolders())
    , tell_(std::move(tell))
{
}

Help::~Help() = default;

void Help::addKeyTo(QWidget* window)
{
    new QShortcut(QKeySequence(Qt::Key_F1), window, this, [this] {
        if (!file_.isEmpty())
            show();
    });
}

void Help::closeViewer() { viewer_.reset(); }

void Help::makeViewer()
{
    static const bool factoryInstalled = (QAccessible::installFactory(documentFactory), true);
    static_cast<void>(factoryInstalled);
    viewer_ = std::make_unique<HelpViewer>();
    viewer_->setObjectName(QStringLiteral("help"));
    viewer_->setWindowTitle(QStringLiteral("vantorel4 Help"));
    viewer_->setAccessibleName(QStringLiteral("vantorel4 Help"));
    // A caret the arrow keys move, so that a screen reader reads the help
    // line by line.
    viewer_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    // Links within the help only: nothing outside it is opened.
    viewer_->setOpenLinks(false);
    addKeyTo(viewer_.get());
    // Esc and Ctrl+W close the help, as they close such windows elsewhere.
    auto* closeKeys = new QShortcut(viewer_.get());
    closeKeys->setKeys(QList<QKeySequence>{QKeySequence(Qt::Key_Escape)}
                       << QKeySequence::keyBindings(QKeySequence::Close));
    connect(closeKeys, &QShortcut::activated, viewer_.get(), &QWidget::close);
    // The viewer hands a link over resolved against the file's own URL: one
    // within the help is the file's, with a fragment.
    connect(viewer_.get(), &QTextBrowser::anchorClicked, viewer_.get(), [this](const QUrl& link) {
        const QUrl source = viewer_->source();
        const QUrl target = source.resolved(link);
        if (target.hasFragment() && target.adjusted(QUrl::RemoveFragment) == source.adjusted(QUrl::RemoveFragment))
            viewer_->scrollToAnchor(target.fragment());
    });
}

void Help::fitScreen()
{
    // Its own size where there is room, and never more than the screen has,
    // frame included; before the first show the frame is a title bar's guess.
    const QRect room = viewer_->screen()->availableGeometry();
    QMargins frame = viewer_->windowHandle() ? viewer_->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame.setTop(viewer_->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize size(std::min(640, room.width() - frame.left() - frame.right()),
                     std::min(560, room.height() - frame.top() - frame.bottom()));
    viewer_->resize(size);
    if (!room.contains(viewer_->frameGeometry()))
        viewer_->move(room.topLeft());
}

void Help::show()
{
    for (const QString& folder : folders) {
        QFileInfo info(QDir(folder), file_);
        if (!info.isFile())
            continue;
        if (!viewer_)
            makeViewer();
        viewer_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
        fitScreen();
        viewer_->show();
        fitScreen(); // now that the frame is known
        viewer_->raise();
        viewer_->activateWindow();
        return;
    }
    tell_(QStringLiteral("The help file \"%1\" was not found in %2.").arg(file_, folders.join(QStringLiteral(" or "))));
}

#include "help.moc"
