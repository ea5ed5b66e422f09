#include "framework/settings/SettingsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "framework/settings/SettingModel.h"

namespace zor {

namespace {

constexpr int KeyColumn = SettingModel::Key;
constexpr int PositionColumn = SettingModel::Position;
constexpr int ValueColumn = SettingModel::Value;

QString storedText(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray().constData());
    return value.toString();
}

} // namespace

SettingsController::SettingsController(SqliteDb* database, DbModel* model)
    : DbController(database, model)
{
}

std::string SettingsController::fullKey(const QString& key, bool inArray) const
{
    return (inArray ? group_ + QLatin1Char('_') + key : key).toStdString();
}

void SettingsController::setValue(const QString& key, const QVariant& value)
{
    if (!database_ || !model_)
        return;
    const std::string full = fullKey(key, writingArray_);
    database_->exec("DELETE FROM " + model_->tableName() + " WHERE " +
                        model_->qualifiedColumnName(KeyColumn) + " = ? AND " +
                        model_->qualifiedColumnName(PositionColumn) + " = ?",
                    {QString::fromStdString(full), position_});
    SqliteQuery insert(database_);
    if (database_->prepareInsert(model_, &insert) != 0)
        return;
    insert.bindString(1, full);
    insert.bindInt(2, position_);
    insert.bindString(3, storedText(value).toStdString());
    insert.step();
    if (writingArray_ && position_ > lastWrittenPosition_)
        lastWrittenPosition_ = position_;
}

QVariant SettingsController::value(const QString& key, const QVariant& defaultValue)
{
    if (!database_ || !model_)
        return defaultValue;
    TableData data;
    database_->query(&data,
                     "SELECT " + model_->qualifiedColumnName(ValueColumn) + " FROM " +
                         model_->tableName() + " WHERE " + model_->qualifiedColumnName(KeyColumn) +
                         " = ? AND " + model_->qualifiedColumnName(PositionColumn) + " = ?",
                     {QString::fromStdString(fullKey(key, readingArray_)), position_});
    if (data.rows() <= 0)
        return defaultValue;
    return data.value(0, 0);
}

int SettingsController::beginReadArray(const QString& prefix)
{
    group_ = prefix;
    readingArray_ = true;
    if (!database_ || !model_)
        return 0;
    const QVariant count = database_->scalar(
        "SELECT COUNT (DISTINCT " + model_->qualifiedColumnName(PositionColumn) + ") FROM " +
            model_->tableName() + " WHERE " + model_->qualifiedColumnName(KeyColumn) + " LIKE ?",
        {prefix + QStringLiteral("_%")});
    return count.toInt();
}

void SettingsController::beginWriteArray(const QString& prefix, int)
{
    group_ = prefix;
    writingArray_ = true;
    lastWrittenPosition_ = -1;
}

void SettingsController::setArrayIndex(int index)
{
    position_ = index;
}

void SettingsController::removeArrayTail()
{
    if (!database_ || !model_)
        return;
    // The prefix is compared as it stands: in a LIKE pattern its "_" would match any character.
    const QString prefix = group_ + QLatin1Char('_');
    const std::string key = model_->qualifiedColumnName(KeyColumn);
    database_->exec("DELETE FROM " + model_->tableName() + " WHERE substr(" + key +
                        ", 1, length(?)) = ? AND " + model_->qualifiedColumnName(PositionColumn) +
                        " > ?",
                    {prefix, prefix, lastWrittenPosition_});
}

void SettingsController::endArray()
{
    if (writingArray_)
        removeArrayTail();
    writingArray_ = false;
    readingArray_ = false;
    position_ = 0;
}

void SettingsController::remove(const QString& key)
{
    if (!database_ || !model_)
        return;
    database_->exec("DELETE FROM " + model_->tableName() + " WHERE " +
                        model_->qualifiedColumnName(KeyColumn) + " LIKE ?",
                    {key});
}

} // namespace zor
