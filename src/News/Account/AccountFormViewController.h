#pragma once

#include "Common/ButtonTableViewCell.h"
#include "Common/InputTableViewCell.h"
#include "Common/QXUser.h"
#include "UI/TableViewController.h"
#include "UI/TextField.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

// The form shared by the login and registration screens: a grouped table of text fields and button
// rows, the "取消" button that closes the screen, and the QQ account to bind (bindData(), sent by
// QXCommon before the screen is shown). Password fields hide what is typed and refuse copying;
// Return in a field moves to the next field, and in the last one runs submit().
class AccountFormViewController : public TableViewController
{
    Q_OBJECT
public:
    static constexpr double kMessageSeconds = 2;
    static constexpr qreal kRowHeight = 44;

    // Keeps the QQ account to bind.
    void bindData(const QVariantMap &data) override;
    QVariantMap data() const { return m_data; }
    // Whether the screen was opened to bind a QQ account.
    bool isBinding() const { return !m_data.isEmpty(); }

    // Closes the screen (with its navigation controller).
    void cancel();
    // The screen's button action (login, registration).
    virtual void submit() = 0;

    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    explicit AccountFormViewController(const QString &title);
    // Sets up the screen, has the subclass build its rows (buildForm()), then loads the table with them.
    void viewDidLoad() override;
    // Makes the form's rows with addField() and addButton(); the table asks for them only afterwards.
    virtual void buildForm() = 0;
    // Whether buildForm() has run: the table, made with the view before it, shows no rows until then.
    bool isFormBuilt() const { return !m_fields.isEmpty(); }

    // Whether the QQ sign-in is offered: the QQ application is installed and no QQ account is bound.
    bool offersQQLogin() const;
    // A field row owned by the screen, chained after the fields made before it.
    InputTableViewCell *addField(const QString &placeholder, bool secure);
    // A button row owned by the screen.
    ButtonTableViewCell *addButton(const QString &title);

    // Signs the session in with the data of an accepted answer, then binds the QQ account when one
    // is given (QXUser::bindQQAccount(); bound hears the outcome). False when nothing is bound. The
    // sign-in does not depend on the screen still being there.
    static bool signInAndBind(const QVariantMap &sessionData, const QVariantMap &binding,
                              QXUser::BindCompletion bound);
    // Closes the screen after delayMs, if it still exists then.
    void closeAfter(qint64 delayMs);

    // The form is sent once: while its request runs (and after a success, until the screen closes)
    // a second Return or click sends nothing. The subclass sets it when it sends and clears it when
    // the request failed or was refused.
    bool isSubmitting() const { return m_submitting; }
    void setSubmitting(bool submitting) { m_submitting = submitting; }

private:
    QVariantMap m_data;
    QList<QPointer<TextField>> m_fields;
    bool m_submitting = false;
};
