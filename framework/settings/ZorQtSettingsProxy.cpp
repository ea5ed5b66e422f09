/*
 * Passes each call on to one QSettings object under a mutex, so that several threads can share it,
 * and syncs that object on request and on destruction.
 */
#include "framework/settings/ZorQtSettingsProxy.h"

namespace zor {

using Lock = std::lock_guard<std::mutex>;

ZorQtSettingsProxy::ZorQtSettingsProxy() = default;

ZorQtSettingsProxy::~ZorQtSettingsProxy()
{
    sync();
}

void ZorQtSettingsProxy::setValue(const QString& key, const QVariant& value)
{
    Lock lock(mutex_);
    settings_.setValue(key, value);
}

QVariant ZorQtSettingsProxy::value(const QString& key, const QVariant& defaultValue)
{
    Lock lock(mutex_);
    return settings_.value(key, defaultValue);
}

int ZorQtSettingsProxy::beginReadArray(const QString& prefix)
{
    // The mutex covers one call only. The array begun here stays current in settings_ until
    // endArray(), so a caller must keep other threads out for the whole sequence.
    Lock lock(mutex_);
    return settings_.beginReadArray(prefix);
}

void ZorQtSettingsProxy::beginWriteArray(const QString& prefix, int size)
{
    Lock lock(mutex_);
    settings_.beginWriteArray(prefix, size);
}

void ZorQtSettingsProxy::setArrayIndex(int index)
{
    Lock lock(mutex_);
    settings_.setArrayIndex(index);
}

void ZorQtSettingsProxy::endArray()
{
    Lock lock(mutex_);
    settings_.endArray();
}

void ZorQtSettingsProxy::remove(const QString& key)
{
    Lock lock(mutex_);
    settings_.remove(key);
}

void ZorQtSettingsProxy::sync()
{
    Lock lock(mutex_);
    settings_.sync();
}

} // namespace zor
