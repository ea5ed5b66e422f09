/*
 * Maps integer ids to key names, defaults and stores, and passes reads and writes to the id's
 * store. One recursive lock guards the maps and the sequences of calls on a store; Hold takes it
 * for a scope, and methods nest it freely. Writes to buffered stores are bracketed and noted in
 * unsent_, and the outermost release flushes those stores after unlocking. writeMark() and
 * whenWritten() tell a caller when such writes have settled, while writeInTransaction() and
 * publish() serve one who has a transaction open.
 */
#include "framework/settings/ZorSettings.h"

#include "framework/settings/BufferedSettingsStore.h"
#include "framework/settings/ZorQtSettingsProxy.h"

#include <QFileInfo>
#include <QPointer>
#include <QSignalMapper>

#include <algorithm>

namespace zor {

void ZorSettings::acquire() const
{
    mutex_.lock();
    ++holds_;
}

// The count and unsent_ are read and cleared with the lock still held, so one thread alone takes
// on the sending. With holds nested three deep the count goes 3, 2, 1, 0 and only the last release
// flushes.
void ZorSettings::release() const
{
    const bool send = --holds_ == 0 && unsent_;
    if (send)
        unsent_ = false;
    mutex_.unlock();
    if (send)
        flushStores();
}

// The settings' lock for a scope.
class ZorSettings::Hold {
public:
    explicit Hold(const ZorSettings& settings) : settings_(settings) { settings_.acquire(); }
    ~Hold() { settings_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    const ZorSettings& settings_;
};

ZorSettings::WriteGroup::WriteGroup(ZorSettings& settings)
    : settings_(settings), stores_(settings.bufferedStores())
{
    settings_.acquire();
    settings_.unsent_ = true;
    for (BufferedSettingsStore* store : stores_)
        store->beginWrite();
}

ZorSettings::WriteGroup::~WriteGroup()
{
    // The brackets are closed before the release, so that the flush it may start finds the group's
    // writes complete.
    for (BufferedSettingsStore* store : stores_)
        store->endWrite();
    settings_.release();
}

// One setting's write to its store, under the settings' lock: a buffered store takes the
// store operations in between as one write.
class ZorSettings::WriteBracket {
public:
    WriteBracket(const ZorSettings& settings, ZorSettingsProxy* store)
        : store_(dynamic_cast<BufferedSettingsStore*>(store))
    {
        if (store_) {
            store_->beginWrite();
            settings.unsent_ = true;
        }
    }
    ~WriteBracket()
    {
        if (store_)
            store_->endWrite();
    }
    WriteBracket(const WriteBracket&) = delete;
    WriteBracket& operator=(const WriteBracket&) = delete;

private:
    BufferedSettingsStore* store_;
};

namespace {

// In the QSettings store, element 0 of an array "x" has the key "x/1/data", and the element count
// has the key "x/size".
const QString kArrayElementKey = QStringLiteral("data");

} // namespace

ZorSettings::ZorSettings(QObject* parent)
    : QObject(parent), userStore_(std::make_unique<ZorQtSettingsProxy>()),
      mapper_(new QSignalMapper(this))
{
    // registerSetting() and proxyFor() take stores_.last(), which needs a list that isn't empty.
    stores_.append(userStore_.get());
    connect(mapper_, &QSignalMapper::mappedInt, this, &ZorSettings::settingChanged);
}

ZorSettings::~ZorSettings() = default;

void ZorSettings::addProxy(ZorSettingsProxy* store)
{
    Hold hold(*this);
    if (!store)
        return;
    stores_.append(store);
    if (auto* buffered = dynamic_cast<BufferedSettingsStore*>(store))
        buffered->setRefusalHandler(
            [this](const QString& key, const QString& error) { emit writeRefused(key, error); });
}

void ZorSettings::registerSetting(int id, const QString& name, const QVariant& defaultValue)
{
    Hold hold(*this);
    names_.insert(id, name);
    // The binding is fixed at registration: an id registered before addProxy(B) stays with the
    // earlier store, one registered right after it goes to B.
    storeOf_.insert(id, stores_.last());
    if (!defaultValue.isNull())
        defaults_.insert(id, defaultValue);
}

ZorSettingsProxy* ZorSettings::proxyFor(int id) const
{
    Hold hold(*this);
    return storeOf_.value(id, stores_.last());
}

bool ZorSettings::hasKey(int id) const
{
    Hold hold(*this);
    return names_.contains(id);
}

QVariant ZorSettings::defaultValue(int id) const
{
    Hold hold(*this);
    return defaults_.value(id);
}

QVariant ZorSettings::value(int id) const
{
    Hold hold(*this);
    if (!hasKey(id))
        return QVariant();
    return proxyFor(id)->value(names_.value(id), defaults_.value(id));
}

QString ZorSettings::stringValue(int id) const
{
    return value(id).toString();
}

void ZorSettings::setValue(int id, const QVariant& value)
{
    Hold hold(*this);
    if (!hasKey(id))
        return;
    ZorSettingsProxy* store = proxyFor(id);
    // Declared after hold and so destroyed before it: the store's write is complete when the
    // outermost release sends it.
    const WriteBracket write(*this, store);
    store->setValue(names_.value(id), value);
}

void ZorSettings::remove(int id)
{
    Hold hold(*this);
    if (!hasKey(id))
        return;
    ZorSettingsProxy* store = proxyFor(id);
    const WriteBracket write(*this, store);
    store->remove(names_.value(id));
}

void ZorSettings::setDirFromFile(int id, const QString& path)
{
    setValue(id, QFileInfo(path).absolutePath());
}

QList<QVariant> ZorSettings::arrayValue(int id) const
{
    Hold hold(*this);
    if (!hasKey(id))
        return {};
    ZorSettingsProxy* store = proxyFor(id);
    QList<QVariant> values;
    // The store keeps the current array and index between these calls, so the lock has to cover
    // all of them, and endArray() is needed even when the size is 0.
    const int size = store->beginReadArray(names_.value(id));
    for (int i = 0; i < size; ++i) {
        store->setArrayIndex(i);
        values.append(store->value(kArrayElementKey, QVariant()));
    }
    store->endArray();
    return values;
}

void ZorSettings::setArrayValue(int id, const QList<QVariant>& values)
{
    Hold hold(*this);
    // An unregistered id has no key: removing the empty key would empty the whole store.
    if (!hasKey(id))
        return;
    ZorSettingsProxy* store = proxyFor(id);
    const QString name = names_.value(id);
    const WriteBracket write(*this, store);
    // Clears the old elements first: writing 2 values over 5 could otherwise leave the last 3
    // stored. The bracket makes the removal and the new elements one write.
    store->remove(name);
    store->beginWriteArray(name, values.size());
    for (int i = 0; i < values.size(); ++i) {
        store->setArrayIndex(i);
        store->setValue(kArrayElementKey, values.at(i));
    }
    store->endArray();
}

QVariant ZorSettings::arrayElement(int id, int index) const
{
    const QList<QVariant> values = arrayValue(id);
    if (index < 0 || index >= values.size())
        return QVariant();
    return values.at(index);
}

void ZorSettings::setArrayElement(int id, int index, const QVariant& value)
{
    Hold hold(*this);
    if (!hasKey(id))
        return;
    // Opened around setArrayValue(), whose own bracket nests in it. The hold above keeps other
    // threads from changing the array between reading it and writing it back.
    const WriteBracket write(*this, proxyFor(id));
    QList<QVariant> values = arrayValue(id);
    if (index >= 0 && index < values.size())
        values[index] = value;
    setArrayValue(id, values);
}

QVariant ZorSettings::elementValue(int id, int index) const
{
    Hold hold(*this);
    return hasKey(id) ? arrayElement(id, index) : QVariant();
}

void ZorSettings::setElementValue(int id, int index, const QVariant& value)
{
    if (index == -1)
        setValue(id, value);
    else
        setArrayElement(id, index, value);
}

void ZorSettings::reset(bool all)
{
    {
        Hold hold(*this);
        // remove() changes the stores and leaves names_ alone, so the iteration stays valid.
        for (auto it = names_.cbegin(); it != names_.cend(); ++it) {
            const bool kept =
                std::find(keepIds_.begin(), keepIds_.end(), it.key()) != keepIds_.end();
            if (all || !kept)
                remove(it.key());
        }
        writeDefaults();
    }
    // flushStores() reaches buffered stores only, so the user store is synced by itself, after
    // this method's own hold has ended.
    userStore_->sync();
}

void ZorSettings::writeDefaults()
{
    Hold hold(*this);
    for (auto it = defaults_.cbegin(); it != defaults_.cend(); ++it) {
        if (!value(it.key()).isValid())
            setValue(it.key(), it.value());
    }
}

std::vector<BufferedSettingsStore*> ZorSettings::bufferedStores() const
{
    std::vector<BufferedSettingsStore*> buffered;
    // A plain lock and not Hold: release() comes here through flushStores(), and a Hold would
    // enter release() again. The list returned is a copy, so the stores can be called after the
    // lock is let go.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (ZorSettingsProxy* store : stores_) {
        if (auto* bufferedStore = dynamic_cast<BufferedSettingsStore*>(store))
            buffered.push_back(bufferedStore);
    }
    return buffered;
}

void ZorSettings::flushStores() const
{
    for (BufferedSettingsStore* store : bufferedStores())
        store->flush();
}

ZorSettings::WriteMark ZorSettings::writeMark() const
{
    WriteMark mark;
    for (const BufferedSettingsStore* store : bufferedStores())
        mark.insert(store, store->writeCount());
    return mark;
}

void ZorSettings::whenWritten(const WriteMark& mark, QObject* receiver,
                              std::function<void(bool)> done)
{
    const std::vector<BufferedSettingsStore*> stores = bufferedStores();
    if (stores.empty()) {
        done(true);
        return;
    }
    // The stores settle on whatever thread writes their last write; the answer goes to the
    // receiver's thread, where its being alive is checked.
    struct Tally {
        std::mutex mutex;
        std::size_t left;
        bool written = true;
    };
    auto tally = std::make_shared<Tally>();
    // Set before the loop, as a store with nothing outstanding may answer during the call.
    tally->left = stores.size();
    const QPointer<QObject> target(receiver);
    for (BufferedSettingsStore* store : stores) {
        // A store added since the mark was taken isn't in it and counts from 0, that is, with all
        // its writes.
        store->whenWritten(mark.value(store, 0), [this, tally, target, done](bool written) {
            bool last = false;
            bool all = false;
            {
                std::lock_guard<std::mutex> lock(tally->mutex);
                tally->written = tally->written && written;
                // Decided under the mutex, so exactly one callback sees 0 and answers. With two
                // stores, a true and then a false take left from 2 to 0 and make the answer false.
                last = --tally->left == 0;
                all = tally->written;
            }
            if (!last)
                return;
            QMetaObject::invokeMethod(
                this,
                [target, done, all] {
                    if (target)
                        done(all);
                },
                Qt::AutoConnection);
        });
    }
}

ZorSettings::TransactionWrite ZorSettings::writeInTransaction(int id, const QVariant& value)
{
    BufferedSettingsStore* store = nullptr;
    QString name;
    {
        Hold hold(*this);
        if (!hasKey(id))
            return {id, value, false};
        store = dynamic_cast<BufferedSettingsStore*>(proxyFor(id));
        if (!store) {
            // written is true here though the value isn't part of the caller's transaction, so
            // that the caller goes on to commit; publish() then finds no buffered store and does
            // nothing.
            setValue(id, value);
            return {id, value, true};
        }
        name = names_.value(id);
    }
    // The name was copied above because names_ is read under the lock, which this method lets go
    // before a call that can wait for the connection.
    return {id, value, store->writeInTransaction(name, value)};
}

void ZorSettings::publish(const TransactionWrite& write)
{
    Hold hold(*this);
    // A refused write never reached the table, so the store must not show its value to readers.
    if (!write.written || !hasKey(write.id))
        return;
    if (auto* store = dynamic_cast<BufferedSettingsStore*>(proxyFor(write.id))) {
        // A waiting earlier write of the setting may make the store write the value again.
        unsent_ = true;
        store->publish(names_.value(write.id), write.value);
    }
}

QString ZorSettings::errorText() const
{
    Hold hold(*this);
    return errorText_;
}

void ZorSettings::setKeepIds(const std::vector<int>& ids)
{
    Hold hold(*this);
    keepIds_ = ids;
}

void ZorSettings::setErrorText(const QString& text)
{
    Hold hold(*this);
    errorText_ = text;
}

} // namespace zor
