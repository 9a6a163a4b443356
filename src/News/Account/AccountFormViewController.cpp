/*
 * Implements the base of the login and registration forms. The constructor fixes a grouped table
 * and the bar title. viewDidLoad adds the cancel button, has the subclass build its rows, reloads
 * the table and focuses the first field. Each field made by addField learns its position when it
 * is made; Return there either focuses the next field or submits. The static sign-in helper and
 * the delayed close work without holding the screen alive.
 */
#include "AccountFormViewController.h"

#include "Foundation/Scheduler.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Window.h"

AccountFormViewController::AccountFormViewController(const QString &title)
    : TableViewController(TableView::Style::Grouped)
{
    navigationItem()->setTitle(title);
}

void AccountFormViewController::bindData(const QVariantMap &data)
{
    m_data = data;
}

void AccountFormViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    tableView()->setTableFooterView(new QWidget);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("取消"), BarButtonItem::Plain, [this] { cancel(); }, this));
    // The rows are built only here, after the view exists, because addField and addButton parent
    // their cells to view().
    buildForm();
    // The table may have asked for rows while the view was made, before any existed.
    tableView()->reloadData();
    // Typing goes to the first field from the start, once the form is in view.
    if (!m_fields.isEmpty())
        Window::focusWhenInPlace(m_fields.first());
}

qreal AccountFormViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void AccountFormViewController::cancel()
{
    // Inside a navigation controller, the whole stack is dismissed so the form closes as one; a
    // screen presented alone dismisses itself.
    if (navigationController())
        navigationController()->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

bool AccountFormViewController::offersQQLogin() const
{
    // While binding, the QQ account is already the reason the form is open, so the QQ sign-in is
    // not offered.
    return !isBinding() && Services::social()->isQQInstalled();
}

InputTableViewCell *AccountFormViewController::addField(const QString &placeholder, bool secure)
{
    auto *cell = new InputTableViewCell;
    // Parenting to the view ties the cell's lifetime to the screen even if the table never places
    // the row.
    cell->setParent(view());
    cell->hide(); // shown by the table when it places the row
    TextField *field = cell->textField();
    field->setPlaceholderText(placeholder);
    field->setSecureTextEntry(secure);
    const int index = int(m_fields.size());
    m_fields << field;
    // With three fields, Return in field 0 focuses field 1, and in field 2 (2 + 1 == size 3) calls
    // submit(). A field added later makes an earlier "last" field move on instead. A middle field
    // already deleted meets neither branch, and nothing happens.
    connect(field, &TextField::returnPressed, this, [this, index] {
        if (index + 1 < m_fields.size() && m_fields.at(index + 1))
            m_fields.at(index + 1)->setFocus();
        else if (index + 1 == m_fields.size())
            submit();
    });
    return cell;
}

ButtonTableViewCell *AccountFormViewController::addButton(const QString &title)
{
    auto *cell = new ButtonTableViewCell;
    cell->setParent(view());
    cell->hide(); // shown by the table when it places the row (the QQ row may never be)
    cell->titleLabel()->setText(title);
    return cell;
}

bool AccountFormViewController::signInAndBind(const QVariantMap &sessionData, const QVariantMap &binding,
                                              QXUser::BindCompletion bound)
{
    // The session is signed in before the binding is looked at, so it happens even when nothing is
    // bound; bound is called only on the bind path.
    QXUser::loginWithData(sessionData);
    if (binding.isEmpty())
        return false;
    QXUser::sharedInstance()->bindQQAccount(binding, std::move(bound));
    return true;
}

void AccountFormViewController::closeAfter(qint64 delayMs)
{
    // The timer may fire after the screen is gone; the guarded pointer turns that case into a
    // no-op.
    const QPointer<AccountFormViewController> self = this;
    Scheduler::after(delayMs, [self] {
        if (self)
            self->cancel();
    });
}
