#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class NavigationController;
class NavigationItem;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class Window;
class QWidget;

// A screen: owns a view (made on first access), takes part in containers (navigation stack, tab bar,
// child screens of a plain screen) and in modal presentation, and hears its appearance in this order:
//
//   viewDidLoad (first access of view())
//   leaving screen: viewWillDisappear, entering screen: viewWillAppear   (transition starts)
//   leaving screen: viewDidDisappear,  entering screen: viewDidAppear    (transition ends)
//
// A screen appears only while it is on screen: pushing onto a navigation controller that is not shown
// calls nothing; the calls come when the container itself appears. Each call reaches the screen once
// per transition (unbalanced begins are ignored).
//
// Ownership: a container owns its child screens (QObject parent); a presenter owns the screen it
// presents; a screen taken off a navigation stack or dismissed is deleted (deleteLater) once its
// transition has ended. Deleting a screen deletes its view.
class ViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    using Completion = std::function<void()>;

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The screen's view, made by loadView() on first access, followed by viewDidLoad().
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // The window the view is in, if any.
    Window *window() const;

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }
    // Called whenever the view changes size.
    virtual void viewDidLayoutSubviews() {}

    // Screens receive their input here before they are shown. The default does nothing.
    virtual void bindData(const QVariantMap &data) { Q_UNUSED(data) }

    AppearanceState appearanceState() const { return m_appearance; }
    bool isOnScreen() const { return m_appearance == AppearanceState::Appeared; }
    // Drives the appearance calls; containers call these for their children.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Containment.
    ViewController *parentViewController() const { return m_parent; }
    QList<ViewController *> childViewControllers() const { return m_children; }
    // Makes child a child of this screen (calls child->willMoveToParentViewController(this)). The caller
    // then adds the child's view to this view and calls child->didMoveToParentViewController(this).
    // While this screen is on screen, a child whose view is inside this view appears with it.
    void addChildViewController(ViewController *child);
    // Takes the screen out of its parent (calls didMoveToParentViewController(nullptr)); the caller calls
    // willMoveToParentViewController(nullptr) first and owns the screen afterwards.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController *parent) { Q_UNUSED(parent) }
    virtual void didMoveToParentViewController(ViewController *parent) { Q_UNUSED(parent) }
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    QString title() const { return m_title; }
    // Also the navigation item's title and the tab item's title.
    void setTitle(const QString &title);
    NavigationItem *navigationItem();
    TabBarItem *tabBarItem();
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    // Modal presentation: vc covers the window, sliding up; the completion runs after the animation.
    // The presentation is made by the outermost container of this screen; it fails (with a warning, vc
    // is deleted) when that container already presents a screen or is not in a window.
    void presentViewController(ViewController *vc, bool animated, Completion completion = {});
    // Dismisses the screen presented by this screen's outermost container (with everything presented
    // above it), or, when there is none, the outermost container itself. With nothing to dismiss only
    // the completion runs (on the next pass of the main loop).
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    ViewController *presentedViewController() const;
    ViewController *presentingViewController() const;

    // Storyboard segues registered for this screen (by its storyboard identifier or its class name,
    // see Storyboard::registerSegue). Returns false, with a warning, for an unknown identifier.
    bool performSegueWithIdentifier(const QString &identifier, QObject *sender = nullptr);
    virtual void prepareForSegue(StoryboardSegue *segue, QObject *sender)
    {
        Q_UNUSED(segue)
        Q_UNUSED(sender)
    }
    QString storyboardName() const { return m_storyboardName; }
    QString storyboardIdentifier() const { return m_storyboardIdentifier; }

    // The outermost container of this screen (itself when it has no parent).
    ViewController *rootAncestor() const;

    // Lifting: moves view out of its parent into holder (an ancestor of that parent), at the same place
    // in the window, shown and above its new siblings, for as long as an animation needs it to draw
    // outside its parent's bounds. A lift is no appearance: a screen whose view is lifted stays where
    // it was for the appearance calls (neither disappears nor appears, and goes on hearing its parent's
    // calls). landView() puts it back into the parent it was lifted from, at the same place in the
    // window. Both do nothing for a view that is not in that state.
    static void liftView(QWidget *view, QWidget *holder);
    static void landView(QWidget *view);
    // The parent a lifted view was taken from, or nullptr when the view is not lifted.
    static QWidget *liftedFrom(const QWidget *view);

signals:
    void titleChanged();

protected:
    // Makes the view; the default is a plain widget.
    virtual QWidget *loadView();
    // Containers that place their children's views themselves return false and drive their children's
    // appearance calls; the others forward theirs to the children whose views lie inside their view.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // The children that appear and disappear with this screen.
    virtual QList<ViewController *> childViewControllersForAppearance() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class Storyboard;
    friend class Window;
    void updateAutomaticAppearance();
    void dismissPresented(bool animated, Completion completion);

    QPointer<QWidget> m_view;
    bool m_loadingView = false;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    ViewController *m_parent = nullptr;
    QList<ViewController *> m_children;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    TabBarItem *m_tabBarItem = nullptr;
    bool m_hidesBottomBarWhenPushed = false;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QString m_storyboardName;
    QString m_storyboardIdentifier;
};
