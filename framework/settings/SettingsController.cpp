/*
 * Turns settings calls into SettingChange values for a SettingsWriter, which also answers the
 * reads. setValue, remove and endArray go through submit, which asks for a flush unless a bracket
 * is open. A begin call for an array stores its prefix, setArrayIndex picks the position that
 * value and setValue use, and endArray must follow, because plain settings use the same position.
 * writeInTransaction and publish ignore this state and address position 0.
 */
#include "framework/settings/SettingsController.h"

namespace zor {

namespace {

// The text a value is stored as; an empty one is stored as an empty text, not as NULL.
QString storedText(const QVariant& value)
{
    // Bytes are read as UTF-8 text, up to the first zero byte.
    QString text = value.userType() == QMetaType::QByteArray
                       ? QString::fromUtf8(value.toByteArray().constData())
                       : value.toString();
    return text.isNull() ? QString(QLatin1String("")) : text;
}

SettingChange plainValue(const QString& key, const QVariant& value)
{
    return {SettingChange::Set, key, 0, storedText(value)};
}

} // namespace

SettingsController::SettingsController(SqliteDb* database, DbModel* model)
    : DbController(database, model), writer_(SettingsWriter::create(database, model))
{
}

QString SettingsController::fullKey(const QString& key, bool inArray) const
{
    // With group "plot", key "color" becomes "plot_color".
    return inArray ? group_ + QLatin1Char('_') + key : key;
}

void SettingsController::submit(const SettingChange& change)
{
    writer_->change(change);
    if (writeDepth_ == 0)
        writer_->flush();
}

void SettingsController::setValue(const QString& key, const QVariant& value)
{
    submit({SettingChange::Set, fullKey(key, writingArray_), position_, storedText(value)});
    // Keeps the highest index, not the latest, so elements written in the order 2, 0 still count
    // up to 2.
    if (writingArray_ && position_ > lastWrittenPosition_)
        lastWrittenPosition_ = position_;
}

QVariant SettingsController::value(const QString& key, const QVariant& defaultValue)
{
    const QVariant stored = writer_->value(fullKey(key, readingArray_), position_);
    return stored.isValid() ? stored : defaultValue;
}

int SettingsController::beginReadArray(const QString& prefix)
{
    group_ = prefix;
    readingArray_ = true;
    return writer_->countPositions(prefix + QStringLiteral("_%"));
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

void SettingsController::endArray()
{
    // After writing 0 to 2 over five elements this removes 3 and 4; with nothing written, the -1
    // removes every element.
    if (writingArray_)
        submit({SettingChange::RemoveTail, group_ + QLatin1Char('_'), lastWrittenPosition_, {}});
    writingArray_ = false;
    readingArray_ = false;
    // Without this, the next plain setting would go to the array's last index instead of 0.
    position_ = 0;
}

void SettingsController::remove(const QString& key)
{
    submit({SettingChange::RemoveLike, key, 0, {}});
}

void SettingsController::beginWrite()
{
    // Counted here as well as passed on, since submit needs to know whether a bracket is open.
    ++writeDepth_;
    writer_->begin();
}

void SettingsController::endWrite()
{
    // An end without a begin is dropped and does not reach the writer.
    if (writeDepth_ == 0)
        return;
    --writeDepth_;
    writer_->end();
}

void SettingsController::flush()
{
    writer_->flush();
}

quint64 SettingsController::writeCount() const
{
    return writer_->writeCount();
}

void SettingsController::whenWritten(quint64 after, std::function<void(bool)> done)
{
    // To wait for its own writes, a caller takes writeCount() before making them and passes it as
    // after.
    writer_->whenWritten(after, std::move(done));
}

bool SettingsController::writeInTransaction(const QString& key, const QVariant& value)
{
    return writer_->writeNow(plainValue(key, value));
}

void SettingsController::publish(const QString& key, const QVariant& value)
{
    writer_->publish(plainValue(key, value));
}

void SettingsController::setRefusalHandler(RefusalHandler handler)
{
    writer_->setRefusalHandler(std::move(handler));
}

} // namespace zor
