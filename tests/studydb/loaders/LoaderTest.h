#pragma once

#include "../support/StudyDbTest.h"

#include "framework/jobs/ThreadRunner.h"

#include <QStringList>

#include <functional>

class SorelProcessor;

// What a load reported through its runner.
struct RunnerReport {
    bool finished = false; // the runner's thread ended within the bound
    bool complete = false; // runComplete()
    bool canceled = false; // runCanceled()
    QStringList errors;    // error(text), the reported errors
    QStringList warnings;  // warning(text)
    QStringList statuses;  // status(text)
};

// A fresh study database per test, and loads run as the only job of a real
// zor::ThreadRunner on its worker thread.
class LoaderTest : public StudyDbTest {
protected:
    void SetUp() override;

    zor::ThreadRunner* runner() { return &runner_; }
    // Runs the loader on the runner and waits (bounded) for its end. beforeStart
    // may connect to the runner's signals, for instance to cancel from the worker.
    RunnerReport run(SorelProcessor& loader,
                    const std::function<void(zor::ThreadRunner&)>& beforeStart = {});

    // A fixture file of tests/data/loaders.
    static QString dataPath(const QString& file);
    // Writes bytes to a file of that name in a temporary folder of this test.
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The fixture file with its line ends turned into CR LF, in a temporary folder.
    QString crlfCopy(const QString& file);

    void setStudyType(int studyType);

    // Every table's schema and rows (sqlite_sequence included), read through the
    // program's own connection: equal dumps mean an unchanged study.
    QString studyDump();
    // Rows of a query, each as its cells joined by "|".
    QStringList rows(const std::string& sql);

private:
    zor::ThreadRunner runner_;
    QTemporaryDir files_;
};
