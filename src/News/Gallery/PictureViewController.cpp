/*
 * Builds one page of the pager: a PicView that fills the page on black and is bound to the "pic"
 * address of its entry in the picture list every page is given. Each time the page is about to
 * appear it tells its delegate, so the pager can follow the current page. Saving passes the shown
 * picture and its cached bytes to the photo album service and reports the result on the given
 * screen.
 */
#include "PictureViewController.h"

#include "Gallery/PicView.h"
#include "Gallery/PictureViewDelegate.h"

#include "Common/UIViewController+AAAHUD.h"

#include "Network/ImageLoader.h"
#include "Services/PhotoAlbum.h"
#include "Services/Services.h"
#include "UI/ImageView.h"
#include "UI/Window.h"

#include <QPalette>
#include <QPointer>

PictureViewController *PictureViewController::pictureViewControllerForPageIndex(qsizetype index,
                                                                                const QVariantList &picList)
{
    // An index outside the list yields null, which the pager uses to find the ends of the set.
    if (index < 0 || index >= picList.size())
        return nullptr;
    return new PictureViewController(index, picList);
}

PictureViewController::PictureViewController(qsizetype pageIndex, const QVariantList &picList,
                                             QObject *parent)
    : ViewController(parent), m_pageIndex(pageIndex), m_picList(picList)
{}

void PictureViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *page = view();
    m_picView = new PicView(page);
    // Sized to the screen at load; viewDidLayoutSubviews later fits it to the page's own
    // rectangle.
    m_picView->setGeometry(QRect(QPoint(0, 0), Window::screenSize()));
    m_picView->setAutoFillBackground(true);
    QPalette palette = m_picView->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_picView->setPalette(palette);
    // An entry that is no map gives an empty map, and so an empty address.
    const QVariantMap entry = m_picList.value(m_pageIndex).toMap();
    m_picView->bindData({{QStringLiteral("url"), entry.value(QStringLiteral("pic")).toString()}});
}

void PictureViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    if (m_picView)
        m_picView->setGeometry(view()->rect());
}

void PictureViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (m_delegate)
        m_delegate->pictureWillAppearInPicViewController(this);
}

bool PictureViewController::savePictureToAlbum(ViewController *screen)
{
    // A picture still downloading (or that failed) cannot be saved.
    if (!m_picView || !m_picView->hasImage())
        return false;
    ImageView *imageView = m_picView->imageView();
    const QImage image = imageView->image().toImage();
    // The cached bytes go along with the decoded image.
    const QByteArray bytes = ImageLoader::shared()->cachedBytes(imageView->imageURL());
    // The result message is shown only if the screen still exists when the save finishes.
    const QPointer<ViewController> shown = screen;
    Services::photoAlbum()->save(image, bytes, screen, [shown](bool ok, const QString &) {
        if (shown)
            Feedback::showMessageHUD(shown, ok ? PhotoAlbum::successText() : PhotoAlbum::failureText(), 1.5);
    });
    return true;
}
