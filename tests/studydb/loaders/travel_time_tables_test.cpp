// The three travel-time tables a capture-history load writes, compared byte for byte
// (storage class and every bit of each value) with the dump of a reference load.
#include "LoaderTest.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/settings/StudyType.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class TravelTimeTablesTest : public LoaderTest {
protected:
    // Each row of the table in id order: every cell as its storage class and value, reals
    // with 17 significant digits (enough to tell any two doubles apart).
    QStringList dumpTable(const QString& table)
    {
        std::lock_guard<zor::ConnectionMutex> lock(db()->mutex());
        QStringList columns;
        QSqlQuery info(db()->handle());
        EXPECT_TRUE(info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)));
        while (info.next())
            columns << info.value(1).toString();
        QStringList cells;
        for (const QString& column : columns)
            cells << QStringLiteral("typeof(\"%1\"), \"%1\"").arg(column);
        QSqlQuery content(db()->handle());
        EXPECT_TRUE(content.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY id")
                                     .arg(cells.join(QStringLiteral(", ")), table)));
        QStringList dump;
        while (content.next()) {
            QStringList row;
            for (int c = 0; c < content.record().count(); c += 2) {
                const QString type = content.value(c).toString();
                const QVariant value = content.value(c + 1);
                row << type + QLatin1Char(':') +
                           (type == QLatin1String("real")
                                ? QString::number(value.toDouble(), 'g', 17)
                                : value.toString());
            }
            dump << table + QLatin1String(": ") + row.join(QLatin1Char('|'));
        }
        return dump;
    }
};

TEST_F(TravelTimeTablesTest, StoredTimesMatchTheReferenceDump)
{
    setStudyType(sorel::SingleReleaseStudy);
    DataLoader loader(runner());
    loader.setFile(QStringLiteral("study"), dataPath(QStringLiteral("ch_travel_times.csv")));
    ASSERT_TRUE(run(loader).complete) << loader.errorMessage().toStdString();

    QStringList dump;
    for (const char* table : {"pure_travel_times", "total_travel_times", "hold_times"})
        dump << dumpTable(QString::fromLatin1(table));

    QFile expected(dataPath(QStringLiteral("ch_travel_times_dump.txt")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList reference =
        QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(reference.size(), dump.size()) << dump.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < dump.size(); ++i)
        EXPECT_EQ(reference[i].toStdString(), dump[i].toStdString()) << "row " << i;
}

// Only a detection whose code reads as the decimal number 1, however it is written, enters the
// travel times with its date; every cell of the one tag has a date after its release.
TEST_F(TravelTimeTablesTest, OnlyCodesReadingAsOneEnterTheTravelTimes)
{
    const struct {
        const char* code;
        bool detected;
    } cells[] = {{"10", false}, {"12", false}, {"1x", false}, {"2", false},
                 {"01", true},  {"+1", true},  {"1", true}};
    QStringList codes;
    QStringList dates;
    QStringList expected;
    int site = 0;
    for (const auto& cell : cells) {
        ++site;
        codes << QString::fromLatin1(cell.code);
        dates << QStringLiteral("2010-4-%1 8:00").arg(2 + site);
        if (cell.detected)
            expected << QStringLiteral("Site %1").arg(site);
    }
    setStudyType(sorel::SingleReleaseStudy);
    DataLoader loader(runner());
    loader.setFile(
        QStringLiteral("study"),
        writeFile(QStringLiteral("codes.csv"),
                  ("Rel 1,Lot X,G00000001,2010-4-1 8:00,2010-4-2 8:00," +
                   codes.join(QLatin1Char(',')) + ',' + dates.join(QLatin1Char(',')) + '\n')
                      .toUtf8()));
    ASSERT_TRUE(run(loader).complete) << loader.errorMessage().toStdString();
    for (const char* table : {"pure_travel_times", "total_travel_times", "hold_times"})
        EXPECT_EQ(expected, rows(std::string("SELECT sites.name FROM ") + table +
                                 " JOIN sites ON site_id = sites.id ORDER BY " + table + ".id"))
            << table;
}

} // namespace
