#pragma once

#include "Articles/ItemPageViewController.h"
#include "UI/InteractivePopGestureDelegate.h"

#include <QColor>
#include <QPixmap>
#include <QVariantMap>

// One news article (storyboard "Main", identifier "NewsDetailViewController"): the article's HTML page
// in a web view, the comment count as a button in the navigation bar, a bottom bar with the comment
// input and the share button, and the item's comment screen, which the reader pulls in from the right
// edge with a leftward swipe (on the page or on the article itself).
//
// Bound with "aid" and "type". The item answer gives the title, the share texts and the favourite
// record (see ItemPageViewController); the first embedded comment screen stays for later answers.
class NewsDetailViewController : public ItemPageViewController, public InteractivePopGestureDelegate
{
    Q_OBJECT
public:
    static inline const QString kPageName = QStringLiteral("新闻详情页");

    // A 40 x 40 transparent picture with a cross in the colour (two 2-point round-capped strokes).
    static QPixmap closeImageWithBackgroundColor(const QColor &color, qreal devicePixelRatio = 1.0);

    explicit NewsDetailViewController(QObject *parent = nullptr);
    ~NewsDetailViewController() override;

    void bindData(const QVariantMap &data) override;

    QString urlString() const { return m_urlString; }
    QString type() const { return m_type; }

    void dismissViewController();

    bool isRootViewController() const;

    // While the page is on screen it is the delegate of its navigation controller's interactive pop:
    // the first screen of its navigation controller (a page opened by the push presenter) has nothing
    // to go back to, so the drag does not begin there; the pop runs together with other recognisers,
    // and a screen-edge recogniser waits for it to fail.
    bool gestureRecognizerShouldBegin() override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind other) override;
    bool shouldBeRequiredToFailByGestureRecognizer(GestureKind other) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupNormalNewsView();

    QString m_urlString;
    QString m_type;
};
