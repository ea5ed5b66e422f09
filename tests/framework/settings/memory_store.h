/*
 * Replaces a real settings store with a map and offers a settings object that starts from an
 * emptied QSettings. Values written, read or removed by key pass through full(), which puts the
 * open array's prefix and index before the key. An array is therefore begun first, then
 * setArrayIndex picks the element, and endArray returns to plain keys.
 */
#pragma once

#include "framework/settings/ZorSettings.h"
#include "framework/settings/ZorSettingsProxy.h"

#include <QMap>
#include <QSettings>

namespace zor_test {

// A store in memory with QSettings' array layout ("prefix/size", "prefix/i/key").
class MemoryStore : public zor::ZorSettingsProxy {
public:
    void setValue(const QString& key, const QVariant& value) override { values[full(key)] = value; }
    QVariant value(const QString& key, const QVariant& defaultValue) override
    {
        return values.value(full(key), defaultValue);
    }
    int beginReadArray(const QString& prefix) override
    {
        group = prefix;
        return values.value(prefix + QStringLiteral("/size")).toInt();
    }
    void beginWriteArray(const QString& prefix, int size) override
    {
        group = prefix;
        values[prefix + QStringLiteral("/size")] = size;
    }
    void setArrayIndex(int i) override { index = i; }
    void endArray() override
    {
        group.clear();
        index = -1;
    }
    void remove(const QString& key) override
    {
        const QString removed = full(key);
        for (auto it = values.begin(); it != values.end();) {
            // The added slash limits the match to children: removing "a" takes "a/size" and
            // "a/1/x" but leaves "ab".
            if (it.key() == removed || it.key().startsWith(removed + QLatin1Char('/')))
                it = values.erase(it);
            else
                ++it;
        }
    }

    QMap<QString, QVariant> values;

private:
    QString full(const QString& key) const
    {
        if (group.isEmpty())
            return key;
        // Stored indices count from 1, as in QSettings: prefix "n", index 0 and key "data" give
        // "n/1/data".
        return group + QLatin1Char('/') + QString::number(index + 1) + QLatin1Char('/') + key;
    }

    QString group;
    int index = -1;
};

// Settings whose keep ids a test chooses; the per-user store starts empty.
class TestSettings : public zor::ZorSettings {
public:
    // Clears the application's default QSettings, so values from an earlier test cannot show
    // through.
    TestSettings() { QSettings().clear(); }
    using ZorSettings::setErrorText;
    using ZorSettings::setKeepIds;
};

} // namespace zor_test
