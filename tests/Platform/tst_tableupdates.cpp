/*
 * Checks the two pure functions in TableUpdates that turn a batch of row updates into per-section
 * change sets and then into an old-to-new row mapping. collect takes the updates and the old row
 * count of each section. It returns either one SectionChanges per section, or nothing when any
 * path in the batch is out of range. mapOldRowsToNew then takes one section's old and new counts
 * with its deleted and inserted sets, and gives each old row its new index or -1. Data-driven rows
 * feed both functions, and a few plain tests cover keeping sections apart and reloads.
 */
#include "UI/TableUpdates.h"

#include <QTest>

using TableUpdates::RowUpdate;
using TableUpdates::SectionChanges;

namespace {
// Copies a list into the vector of per-section row counts that collect takes, or into the vector
// form that mapOldRowsToNew returns.
std::vector<int> toVector(const QList<int> &list)
{
    return std::vector<int>(list.begin(), list.end());
}
// Sets make the comparisons ignore order and duplicates, which matches the set fields of
// SectionChanges.
std::set<int> toSet(const QList<int> &list)
{
    return std::set<int>(list.begin(), list.end());
}
} // namespace

class TestTableUpdates : public QObject
{
    Q_OBJECT
private slots:
    void collect_data()
    {
        QTest::addColumn<QList<RowUpdate>>("updates");
        // oldRows holds one row count per section, and every row here uses a single section of 3
        // rows.
        QTest::addColumn<QList<int>>("oldRows");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("deleted0"); // section 0 only
        QTest::addColumn<QList<int>>("inserted0");
        QTest::addColumn<QList<int>>("reloaded0");
        QTest::newRow("empty batch") << QList<RowUpdate>{} << QList<int>{3} << true << QList<int>{}
                                     << QList<int>{} << QList<int>{};
        // Each kind of update lands in its own set; row 5 is an insert beyond the old count of 3
        // and is still accepted.
        QTest::newRow("one of each") << QList<RowUpdate>{{RowUpdate::Delete, {{0, 1}}},
                                                         {RowUpdate::Insert, {{0, 5}}},
                                                         {RowUpdate::Reload, {{0, 2}}}}
                                     << QList<int>{3} << true << QList<int>{1} << QList<int>{5}
                                     << QList<int>{2};
        // The same path, given twice in one update and again in another, collapses into one entry
        // of the deleted set.
        QTest::newRow("a path twice counts once")
            << QList<RowUpdate>{{RowUpdate::Delete, {{0, 1}, {0, 1}}}, {RowUpdate::Delete, {{0, 1}}}}
            << QList<int>{3} << true << QList<int>{1} << QList<int>{} << QList<int>{};
        // Inserts name rows in the new numbering, so with 3 old rows the new rows 3 and 4 are
        // accepted.
        QTest::newRow("inserts may lie past the old count")
            << QList<RowUpdate>{{RowUpdate::Insert, {{0, 3}, {0, 4}}}} << QList<int>{3} << true
            << QList<int>{} << QList<int>{3, 4} << QList<int>{};
        // Deletes and reloads name old rows, so row 3 of a 3-row section does not exist and the
        // batch is rejected.
        QTest::newRow("delete past the old count")
            << QList<RowUpdate>{{RowUpdate::Delete, {{0, 3}}}} << QList<int>{3} << false << QList<int>{}
            << QList<int>{} << QList<int>{};
        QTest::newRow("reload past the old count")
            << QList<RowUpdate>{{RowUpdate::Reload, {{0, 3}}}} << QList<int>{3} << false << QList<int>{}
            << QList<int>{} << QList<int>{};
        QTest::newRow("negative row") << QList<RowUpdate>{{RowUpdate::Insert, {{0, -1}}}} << QList<int>{3}
                                      << false << QList<int>{} << QList<int>{} << QList<int>{};
        QTest::newRow("missing section") << QList<RowUpdate>{{RowUpdate::Insert, {{1, 0}}}} << QList<int>{3}
                                         << false << QList<int>{} << QList<int>{} << QList<int>{};
        QTest::newRow("negative section") << QList<RowUpdate>{{RowUpdate::Delete, {{-1, 0}}}} << QList<int>{3}
                                          << false << QList<int>{} << QList<int>{} << QList<int>{};
        // The valid delete of row 0 is not kept either: one reload at row 7 makes collect return
        // nothing for the whole batch.
        QTest::newRow("a bad path spoils the batch")
            << QList<RowUpdate>{{RowUpdate::Delete, {{0, 0}}}, {RowUpdate::Reload, {{0, 7}}}} << QList<int>{3}
            << false << QList<int>{} << QList<int>{} << QList<int>{};
    }
    void collect()
    {
        QFETCH(QList<RowUpdate>, updates);
        QFETCH(QList<int>, oldRows);
        QFETCH(bool, valid);
        const auto changes = TableUpdates::collect(updates, toVector(oldRows));
        // Rejected batches carry no value, so only valid ones go on to the per-section checks.
        QCOMPARE(changes.has_value(), valid);
        if (!valid)
            return;
        // There is one change set per old section, even when the batch touches none of them.
        QCOMPARE(changes->size(), size_t(oldRows.size()));
        QFETCH(QList<int>, deleted0);
        QFETCH(QList<int>, inserted0);
        QFETCH(QList<int>, reloaded0);
        // Only section 0 is checked because every data row has a single section.
        QCOMPARE(changes->front().deleted, toSet(deleted0));
        QCOMPARE(changes->front().inserted, toSet(inserted0));
        QCOMPARE(changes->front().reloaded, toSet(reloaded0));
    }

    void collectKeepsSectionsApart()
    {
        // The old counts are 2, 1 and 4. The delete goes to section 1 and the inserts to sections
        // 0 and 2; row 4 of section 2 is allowed because inserts may sit at the old count.
        const auto changes = TableUpdates::collect(
            {{RowUpdate::Delete, {{1, 0}}}, {RowUpdate::Insert, {{0, 0}, {2, 4}}}}, {2, 1, 4});
        QVERIFY(changes);
        QCOMPARE((*changes)[0].inserted, std::set<int>{0});
        QVERIFY((*changes)[0].deleted.empty());
        QCOMPARE((*changes)[1].deleted, std::set<int>{0});
        QCOMPARE((*changes)[2].inserted, std::set<int>{4});
        // isEmpty is false once any set has an entry, and true for a default-built SectionChanges.
        QVERIFY(!(*changes)[1].isEmpty());
        QVERIFY(SectionChanges().isEmpty());
    }

    void mapOldRowsToNew_data()
    {
        QTest::addColumn<int>("oldRows");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("inserted");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("map");
        QTest::newRow("nothing changes")
            << 3 << 3 << QList<int>{} << QList<int>{} << true << QList<int>{0, 1, 2};
        QTest::newRow("append two") << 3 << 5 << QList<int>{} << QList<int>{3, 4} << true
                                    << QList<int>{0, 1, 2};
        QTest::newRow("insert at the top")
            << 3 << 4 << QList<int>{} << QList<int>{0} << true << QList<int>{1, 2, 3};
        QTest::newRow("delete the middle")
            << 3 << 2 << QList<int>{1} << QList<int>{} << true << QList<int>{0, -1, 1};
        // Old rows 1, 2 and 3 survive and fill, in order, the new slots not taken by inserts,
        // which are 0, 2 and 4, so the map is -1, 0, 2, 4.
        QTest::newRow("delete one, insert two")
            << 4 << 5 << QList<int>{0} << QList<int>{1, 3} << true << QList<int>{-1, 0, 2, 4};
        QTest::newRow("replace every row")
            << 2 << 2 << QList<int>{0, 1} << QList<int>{0, 1} << true << QList<int>{-1, -1};
        // With no old rows the map is empty, even though the new count is 2.
        QTest::newRow("into an empty section")
            << 0 << 2 << QList<int>{} << QList<int>{0, 1} << true << QList<int>{};
        // The new count must equal old minus deleted plus inserted: 3 - 0 + 1 gives 4, not 3.
        QTest::newRow("count one short") << 3 << 3 << QList<int>{} << QList<int>{3} << false << QList<int>{};
        // Here 3 - 1 + 1 gives 3, not the claimed 5.
        QTest::newRow("count one over") << 3 << 5 << QList<int>{0} << QList<int>{0} << false << QList<int>{};
        // An insert index must lie below the new count, and 9 is past the 4 new rows.
        QTest::newRow("an insert past the new end")
            << 3 << 4 << QList<int>{} << QList<int>{9} << false << QList<int>{};
    }
    void mapOldRowsToNew()
    {
        QFETCH(int, oldRows);
        QFETCH(int, newRows);
        QFETCH(QList<int>, deleted);
        QFETCH(QList<int>, inserted);
        QFETCH(bool, valid);
        QFETCH(QList<int>, map);
        SectionChanges changes;
        changes.deleted = toSet(deleted);
        changes.inserted = toSet(inserted);
        // Only deleted and inserted are filled, and reloaded stays empty.
        const auto result = TableUpdates::mapOldRowsToNew(oldRows, newRows, changes);
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, toVector(map));
    }

    void reloadedRowsKeepTheirPlace()
    {
        // A reload changes no numbering: the cell goes, the row stays where it was.
        SectionChanges changes;
        changes.reloaded = {1};
        QCOMPARE(*TableUpdates::mapOldRowsToNew(3, 3, changes), (std::vector<int>{0, 1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestTableUpdates)
#include "tst_tableupdates.moc"
