#include "help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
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

Help::Help()
    : folders(programHelpFolders())
{
    qApp->installEventFilter(this);
}

Help::~Help() { qApp->removeEventFilter(this); }

void Help::closeViewer() { viewer_.reset(); }

bool Help::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        if (!file_.isEmpty())
            show();
        return true;
    }
    // Esc and Ctrl+W close the help, as they close such windows elsewhere.
    const bool closes = key->key() == Qt::Key_Escape || key->matches(QKeySequence::Close);
    if (closes && viewer_ && watched->isWidgetType()
        && (watched == viewer_.get() || viewer_->isAncestorOf(static_cast<QWidget*>(watched)))) {
        viewer_->close();
        return true;
    }
    return false;
}

void Help::makeViewer()
{
    viewer_ = std::make_unique<QTextBrowser>();
    viewer_->setObjectName(QStringLiteral("help"));
    viewer_->setWindowTitle(QStringLiteral("vantorel4 Help"));
    // Links within the help only: nothing outside it is opened.
    viewer_->setOpenLinks(false);
    connect(viewer_.get(), &QTextBrowser::anchorClicked, viewer_.get(), [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty())
            viewer_->scrollToAnchor(link.fragment());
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
    tell(QStringLiteral("The help file \"%1\" was not found in %2.").arg(file_, folders.join(QStringLiteral(" or "))));
}
