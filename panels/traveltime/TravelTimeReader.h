#pragma once

#include <QObject>
#include <QVector>

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QThread;

// Reads the travel times (the third column, tt) of detection views, whose statements the caller
// builds: at once on the calling thread, or on a thread of the reader's own so that a plot of
// many detections keeps the GUI thread free. Only the last read asked for is delivered.
class TravelTimeReader : public QObject {
    Q_OBJECT

public:
    explicit TravelTimeReader(QObject* parent = nullptr);
    // Cancels the reads still going and waits for them.
    ~TravelTimeReader() override;

    // The tt of each statement's rows, in order, read now under the connection's lock; none for
    // a statement that fails or before the study database has opened.
    static QVector<double> readNow(const std::string& sql);

    // Starts reading on a thread of the reader's own the tt of each list of statements (one list
    // per curve, read in parts: each statement a range of detections). Each statement runs once
    // no thread holds or waits for the connection and no transaction is open on it (a load's or
    // a reset's writes are never read half done); between statements others use the connection,
    // and after one that held another thread up the read leaves it to the others for a while.
    // Drops the read asked for before. travelTimesRead follows on the reader's thread unless
    // dropped.
    void read(const std::vector<std::vector<std::string>>& statements);
    // Drops the read asked for last: its result is never delivered.
    void drop();
    // Whether a read asked for is still to be delivered.
    bool isReading() const { return canceled_ != nullptr; }

signals:
    // One list of tt per list of statements, in the order asked.
    void travelTimesRead(const QVector<QVector<double>>& travelTimes);

private:
    struct Job;
    void deliver(int generation, const QVector<QVector<double>>& travelTimes);
    void reap(QThread* thread);

    int generation_ = 0;
    std::shared_ptr<std::atomic<bool>> canceled_;
    std::list<QThread*> threads_;
};
