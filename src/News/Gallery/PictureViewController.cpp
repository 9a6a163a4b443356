#include "PictureViewController.h"

#include "Gallery/PicView.h"
#include "Gallery/PictureViewDelegate.h"

#include "UI/Window.h"

#include <QPalette>

PictureViewController *PictureViewController::pictureViewControllerForPageIndex(qsizetype index,
                                                                                const QVariantList &picList)
{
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
    m_picView->setGeometry(QRect(QPoint(0, 0), Window::screenSize()));
    m_picView->setAutoFillBackground(true);
    QPalette palette = m_picView->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_picView->setPalette(palette);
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
