#pragma once

#include "framework/settings/ZorSettingsProxy.h"

#include <QSettings>

#include <mutex>

namespace zor {

// The platform's per-user settings store of the application: a QSettings in native
// format for the organisation and application names set when the proxy is made (an INI
// file under the user's configuration folder on Linux). Each call is serialised, since
// QSettings is only reentrant.
class ZorQtSettingsProxy : public ZorSettingsProxy {
public:
    ZorQtSettingsProxy();
    // Writes what is pending.
    ~ZorQtSettingsProxy() override;

    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue) override;
    int beginReadArray(const QString& prefix) override;
    void beginWriteArray(const QString& prefix, int size) override;
    void setArrayIndex(int index) override;
    void endArray() override;
    void remove(const QString& key) override;

    // Writes what is pending to the store.
    void sync();

private:
    std::mutex mutex_;
    QSettings settings_;
};

} // namespace zor
