#include "help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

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

bool Help::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return false;
    if (!file_.isEmpty())
        show();
    return true;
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
    viewer_->resize(640, 560);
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
        viewer_->show();
        viewer_->raise();
        viewer_->activateWindow();
        return;
    }
    tell(QStringLiteral("The help file \"%1\" was not found in %2.").arg(file_, folders.join(QStringLiteral(" or "))));
}
