/*
 * Builds the tour steps for the earn-points screen and the ring progress view, and defines the
 * helpers, shared with other steps, that clear prompts and tap a bar's right button. The
 * offer-walls step signs the sample user in when needed, opens the screen from the mine tab and
 * keeps it in a file-wide guarded pointer. The task-card step uses that pointer, so it must run
 * after it and does nothing once the screen is gone. Waits are bounded at 8 s, and the virtual
 * clock is advanced so fades and pushes finish.
 */
#include "OfferWallTourSteps.h"

#include "TourContext.h"

#include "Account/AdListViewController.h"
#include "Account/OfferWallCell.h"
#include "Common/JVCircleView.h"
#include "Common/JVPopWindow.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/UIViewController+Additional.h"
#include "Portal.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "UI/AlertView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

#include <QAbstractButton>
#include <QPointer>

void dismissAlerts(TourContext &tour)
{
    // The last button: for the rating prompt "下次我请", which opens nothing.
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->tapButton(alert->numberOfButtons() - 1);
    // Advances past the fade plus 50 ms so the alerts have left the screen before the picture.
    tour.clock.advance(AlertView::kFadeMs + 50);
}

bool tapRightBarButton(NavigationController *navigation)
{
    // value(0) gives null when the bar has no right items, and the cast gives null when the first
    // item is not a button; both make the call return false.
    auto *button =
        navigation ? qobject_cast<QAbstractButton *>(navigation->navigationBar()->rightItemViews().value(0))
                   : nullptr;
    if (!button)
        return false;
    button->click();
    return true;
}

namespace {

void dismissPopUpsAndPresented(TourContext &tour)
{
    dismissAlerts(tour);
    // The shared pop-up window may still show a card from an earlier step, so it is hidden too.
    JVPopWindow::sharedWindow()->hide();
    if (ViewController *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false);
    tour.clock.flush();
}

// The earn-points screen opened by the first step. It turns null when that screen is deleted.
QPointer<AdListViewController> earnPoints;

// Tour tooling: three rings of the ring progress view with their values.
class RingsViewController : public ViewController
{
public:
    RingsViewController() { setTitle(QStringLiteral("进度环")); }

protected:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        QWidget *root = view();
        root->setAutoFillBackground(true);
        QPalette palette = root->palette();
        palette.setColor(QPalette::Window, Qt::white);
        root->setPalette(palette);
        const int size = 90;
        // Three rings of 90 px with four equal gaps around them: a width of 320 gives (320 - 270)
        // / 4 = 12, so the rings sit at x = 12, 114 and 216.
        const int gap = (root->width() - 3 * size) / 4;
        const int values[] = {0, 40, 100};
        for (int i = 0; i < 3; ++i) {
            const int x = gap + i * (size + gap);
            auto *ring = new JVCircleView(QRect(x, 120, size, size), root);
            ring->setPercent(values[i]);
            auto *label = new Label(QStringLiteral("%1%").arg(values[i]), root);
            label->setGeometry(x, 120 + size + 12, size, 20);
            label->setAlignment(Qt::AlignCenter);
            label->setTextColor(QColor(40, 32, 73));
        }
    }
};
} // namespace

TourStep offerWallsStep()
{
    return {"offer-walls", [](TourContext &tour) {
                // Signed in, the screen loads the set-up and both walls' tasks.
                dismissPopUpsAndPresented(tour);
                tour.portal.clearFailures();
                // Signs in locally with a fixed token, without asking the portal. The user id is
                // offset by the screen width: 10086 + 320 = 10406.
                if (!QXUser::sharedInstance()->getIsLoged()) {
                    QXUser::loginWithData({{"username", UserService::SampleUserName},
                                           {"token", "tour-token"},
                                           {"litpic", ""},
                                           {"userid", UserService::SampleUserId + tour.width}});
                    tour.clock.advance(1000);
                }
                // The mine tab's "赚积分".
                tour.tabs.setSelectedIndex(4);
                auto *navigation = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
                if (!navigation)
                    return;
                navigation->popToRootViewControllerAnimated(false);
                // The gallery steps' picture set, pushed on this tab, left its bar light.
                BarStyle::makeNavigationBarDark(navigation->topViewController());
                // Without a right button the step ends here and earnPoints keeps its earlier
                // value.
                if (!tapRightBarButton(navigation))
                    return;
                tour.clock.advance(600);
                // After the push has run, the screen on top is taken to be the earn-points screen;
                // any other screen ends the step.
                earnPoints = qobject_cast<AdListViewController *>(navigation->topViewController());
                if (!earnPoints)
                    return;
                waitFor(
                    [] {
                        // Waits until both walls have at least one task, or until the screen is
                        // gone.
                        return !earnPoints ||
                               (!earnPoints->wapsList().isEmpty() && !earnPoints->mopanList().isEmpty());
                    },
                    8000);
                tour.clock.advance(1000);
                // The icons of the rows on screen.
                waitFor(
                    [] {
                        if (!earnPoints)
                            return true;
                        // Only the rows on screen are checked, so rows further down do not hold up
                        // the wait.
                        for (TableViewCell *row : earnPoints->tableView()->visibleCells()) {
                            auto *task = qobject_cast<OfferWallCell *>(row);
                            if (task && !task->iconImageV()->hasImage())
                                return false;
                        }
                        return true;
                    },
                    8000);
            }};
}

TourStep offerWallTaskCardStep()
{
    return {"offer-walls-task-card", [](TourContext &tour) {
                // The card of the first WAPS task.
                if (!earnPoints)
                    return;
                TableView *table = earnPoints->tableView();
                // The cell is made by calling the data source directly rather than taken from the
                // table, so it belongs to no table and is deleted once its button action has shown
                // the card.
                auto *cell =
                    qobject_cast<OfferWallCell *>(earnPoints->cellForRowAtIndexPath(table, IndexPath{0, 0}));
                if (cell) {
                    cell->archieveBtnAction();
                    cell->deleteLater();
                }
                tour.clock.advance(JVPopWindow::kFadeMs + 50);
            }};
}

TourStep ringsStep()
{
    return {"rings", [](TourContext &tour) {
                dismissPopUpsAndPresented(tour);
                // Wrapped in a navigation controller so the screen shows a bar with its title.
                tour.tabs.presentViewController(new QXNavigationController(new RingsViewController), false);
                tour.clock.flush();
                // The rating prompt falls due about now on the narrowest screen.
                tour.clock.advance(1500);
                // Removes the rating prompt that may have come up during the 1.5 s, so the rings
                // are shown alone.
                dismissAlerts(tour);
            }};
}
