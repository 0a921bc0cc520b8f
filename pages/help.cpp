#include "help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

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
    viewer_ = std::make_unique<QTextBrowser>();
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
