#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSignalMapper;

namespace zor {

class BufferedSettingsStore;
class ZorQtSettingsProxy;
class ZorSettingsProxy;

// Settings addressed by integer id. Each id is registered with a key name, an optional
// default and the store added last before it. Values, arrays (all values of one id as a
// numbered array of "data" elements) and widget bindings go through the id's store.
// Reading and writing are safe from any thread; widgets are bound on the GUI thread.
//
// Each setting's write goes to its store as one write. A buffered store (the study database's)
// takes it into its copy at once and writes its medium later when that is busy; such writes
// are sent on their way when the settings' lock is let go, never while it is held (the lock
// order: framework/THREADS.md).
class ZorSettings : public QObject {
    Q_OBJECT

public:
    // A widget bound to element index of id is mapped under id * ElementFactor + index.
    static constexpr int ElementFactor = 1000000;

    // Adds the per-user store (made now, so the application's organisation and
    // application names must be set before).
    explicit ZorSettings(QObject* parent = nullptr);
    ~ZorSettings() override;

    // Ids registered afterwards go to store (not owned; it must outlive this object).
    void addProxy(ZorSettingsProxy* store);
    // A null default keeps whatever default the id had.
    virtual void registerSetting(int id, const QString& name,
                                 const QVariant& defaultValue = QVariant());
    // The id's store; for an unregistered id the store added last.
    ZorSettingsProxy* proxyFor(int id) const;
    bool hasKey(int id) const;
    // Invalid when the id is unregistered or has no default.
    QVariant defaultValue(int id) const;

    // Writes made on this thread while it lives are one write to each buffered store: they
    // reach it together or not at all. Holds the settings' lock meanwhile.
    class WriteGroup {
    public:
        explicit WriteGroup(ZorSettings& settings);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

    private:
        ZorSettings& settings_;
        std::vector<BufferedSettingsStore*> stores_;
    };

    // The buffered stores' write counts: where a run of writes starts.
    using WriteMark = QHash<const BufferedSettingsStore*, quint64>;
    WriteMark writeMark() const;
    // Calls done(written) on receiver's thread, which must be the settings' own, once every
    // write made after mark has reached its store's medium or been refused: written is false
    // when one was refused (its setting then reads its earlier value again). At once when
    // nothing is outstanding; never when receiver is gone by then.
    void whenWritten(const WriteMark& mark, QObject* receiver,
                     std::function<void(bool written)> done);

    // A write made inside the caller's own transaction on the study database, for a worker
    // whose result and this setting must be stored together:
    //     SqliteTransaction transaction(db); ...
    //     const TransactionWrite used = settings->writeInTransaction(id, value);
    //     if (used.written && transaction.commit() == 0) settings->publish(used);
    // The value is in the table with the transaction and reads as before until publish();
    // after a rollback it never shows. Waits for the connection, so no lock of the settings is
    // held meanwhile. An id of a store that writes at once is written at once.
    struct TransactionWrite {
        int id = 0;
        QVariant value;
        bool written = false;
    };
    TransactionWrite writeInTransaction(int id, const QVariant& value);
    void publish(const TransactionWrite& write);

    // Invalid for an unregistered id; else the stored value, or the default.
    QVariant value(int id) const;
    QString stringValue(int id) const;
    // Unregistered ids are ignored.
    void setValue(int id, const QVariant& value);
    void remove(int id);
    // Stores the absolute path of the folder that holds the file at path.
    void setDirFromFile(int id, const QString& path);

    // Empty for, and ignoring, an unregistered id.
    QList<QVariant> arrayValue(int id) const;
    void setArrayValue(int id, const QList<QVariant>& values);
    // Invalid outside the array.
    QVariant arrayElement(int id, int index) const;
    // Rewrites the array with element index replaced (unchanged when out of range).
    void setArrayElement(int id, int index, const QVariant& value);
    // arrayElement for a registered id, else invalid.
    QVariant elementValue(int id, int index) const;
    // Index -1: the plain value; else the array element.
    void setElementValue(int id, int index, const QVariant& value);

    // Shows the id's value in the widget and stores the widget's edits from then on.
    // Recognised by exact class name: QLineEdit and RangeLineEdit (text), QCheckBox and
    // QRadioButton (checked), QComboBox (current index), QSpinBox (value); other widgets
    // are mapped but never connected. disconnectFirst cuts every connection of the
    // widget's signals before the binding.
    virtual void bindWidget(QObject* widget, int id, bool disconnectFirst = false);
    virtual void bindArrayWidget(QObject* widget, int id, int index, bool disconnectFirst = false);
    virtual void mapWidget(QObject* widget, int mappedId, const QVariant& value,
                           bool disconnectFirst);
    // The widget's edits are no longer stored.
    virtual void removeMappings(QObject* widget);

    // Removes the stored values of all ids (all) or of all but the keep ids, then
    // writeDefaults().
    virtual void reset(bool all);
    // Writes the default of every id whose value reads as invalid.
    virtual void writeDefaults();

    const std::vector<int>& keepIds() const { return keepIds_; }
    // Empty until a derived class records a failure.
    QString errorText() const;

    // User folders (separator "/"). The application-data root is APPDATA, else
    // USERPROFILE + "/Application Data", else the user's data folder; then "/ZOR" and,
    // when name is not empty, "/" + name.
    static QString getEnv(const char* name);
    static QString appDataDir(const QString& name);
    // The user's Documents folder, else the home folder.
    static QString documentsFolder();
    // documentsFolder() + "/ZOR" [+ "/" + name].
    static QString documentsDir(const QString& name);

signals:
    // A store refused the write of key (its earlier value stands): error is the store's text.
    // Emitted on the thread that tried the write.
    void writeRefused(const QString& key, const QString& error);

public slots:
    // Stores the value of the widget mapped under mappedId.
    virtual void settingChanged(int mappedId);

protected:
    void setKeepIds(const std::vector<int>& ids);
    void setErrorText(const QString& text);

private:
    class Hold;
    class WriteBracket;
    // The settings' lock, recursive. Its outermost release sends the writes made under it on
    // their way, once the lock is let go.
    void acquire() const;
    void release() const;
    // Writes the buffered stores' waiting writes; called holding no lock of the settings.
    void flushStores() const;
    std::vector<BufferedSettingsStore*> bufferedStores() const;

    mutable std::recursive_mutex mutex_;
    // Holds of the thread that owns mutex_, and whether writes were made under them.
    mutable int holds_ = 0;
    mutable bool unsent_ = false;
    QMap<int, QString> names_;
    QMap<int, QVariant> defaults_;
    QMap<int, ZorSettingsProxy*> storeOf_;
    QList<ZorSettingsProxy*> stores_;
    std::unique_ptr<ZorQtSettingsProxy> userStore_;
    std::vector<int> keepIds_;
    QString errorText_;
    QSignalMapper* mapper_;
};

} // namespace zor
