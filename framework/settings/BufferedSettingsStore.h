#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace zor {

// What a settings store offers beside ZorSettingsProxy when its writes reach their medium
// later than they are made (the study database's store, whose connection may be busy) and it
// can also write inside its caller's transaction.
class BufferedSettingsStore {
public:
    virtual ~BufferedSettingsStore() = default;

    // One setting's write: the operations between beginWrite and endWrite reach the medium
    // together or not at all. Brackets nest; the outermost pair counts.
    virtual void beginWrite() = 0;
    virtual void endWrite() = 0;
    // Writes what waits, if the medium can take it now; never waits for it.
    virtual void flush() = 0;

    // The writes made so far, numbered from 1 in the order made.
    virtual quint64 writeCount() const = 0;
    // Calls done(written) once every write numbered after `after` up to writeCount() has
    // reached the medium or been refused: written is false when one was refused. Called at
    // once when none is outstanding, else on the thread that settles the last one.
    virtual void whenWritten(quint64 after, std::function<void(bool written)> done) = 0;

    // Writes the plain value now, inside the transaction the caller has open on the medium;
    // false when the medium refused it. Readers keep the former value until publish().
    virtual bool writeInTransaction(const QString& key, const QVariant& value) = 0;
    // After the caller's commit: readers see the value written in the transaction.
    virtual void publish(const QString& key, const QVariant& value) = 0;

    // Called with the key of every write the medium refused and the medium's error text, on
    // the thread that tried the write.
    using RefusalHandler = std::function<void(const QString& key, const QString& error)>;
    virtual void setRefusalHandler(RefusalHandler handler) = 0;
};

} // namespace zor
