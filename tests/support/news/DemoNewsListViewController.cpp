/*
 * Lists one portal news channel in a table: the constructor requests "?class=list" with the
 * channel's typeid, bindResponseObject unwraps the answer's "data"."list" before the base class
 * binds it, and cellForRowAtIndexPath reuses cells by kCellId and shows each row's title and
 * description as plain text.
 */
#include "DemoNewsListViewController.h"

#include "UI/TableViewCell.h"

#include <QJsonObject>
#include <QLabel>

namespace {
// One reuse identifier shared by every cell of this list.
const QString kCellId = QStringLiteral("DemoNewsCell");
}

DemoNewsListViewController::DemoNewsListViewController(int typeId, QObject *parent)
    : HTTPTableViewController(TableView::Style::Plain, parent)
{
    setURLString(QStringLiteral("?class=list"));
    parameters().insert(QStringLiteral("typeid"), typeId);
}

// An answer such as {"data":{"list":[...]}} passes the array on; missing keys pass an undefined
// value.
void DemoNewsListViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    // The rows sit under "data"."list"; anything else is bad data for the base bind.
    HTTPTableViewController::bindResponseObject(
        responseObject.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("list")),
        isUp);
}

TableViewCell *DemoNewsListViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                 const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCell(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, kCellId);
    // An index past the list gives an invalid QVariant, so the map is empty and both labels stay
    // blank.
    const QVariantMap row = list().value(indexPath.row).toMap();
    // Service text: plain text only.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(row.value(QStringLiteral("title")).toString());
    cell->detailTextLabel()->setTextFormat(Qt::PlainText);
    cell->detailTextLabel()->setText(row.value(QStringLiteral("description")).toString());
    return cell;
}
