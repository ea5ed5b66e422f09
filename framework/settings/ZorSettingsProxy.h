#pragma once

#include <QString>
#include <QVariant>

namespace zor {

// A settings store, with the operations of the toolkit's QSettings: values by key with a
// default, numbered arrays, removal.
class ZorSettingsProxy {
public:
    virtual ~ZorSettingsProxy() = default;

    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue) = 0;
    // Number of elements.
    virtual int beginReadArray(const QString& prefix) = 0;
    virtual void beginWriteArray(const QString& prefix, int size) = 0;
    virtual void setArrayIndex(int index) = 0;
    virtual void endArray() = 0;
    virtual void remove(const QString& key) = 0;
};

} // namespace zor
