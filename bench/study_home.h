#pragma once
// The set-up every benchmark with a study database shares: user folders of its own, the
// program's names, and the study database with its settings.
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

namespace bench {

// Points HOME, the XDG folders and APPDATA at root, so that no run reads or writes the user's
// own settings.
void isolateUserFolders(const QString& root);
// The organisation and application names the program's settings are kept under.
void setProgramNames();
// Opens (creating it) the study database at path and attaches the settings to it; false when
// it cannot be opened.
bool openStudyDatabase(const QString& path);

// What a benchmark program sets up first: a temporary home of its own with the user folders
// pointed at it (a child process a benchmark starts keeps its parent's), then the application
// object and the program's names.
class BenchProcess {
public:
    BenchProcess(int& argc, char** argv, bool isolate = true) : home_(isolate), app_(argc, argv)
    {
        setProgramNames();
    }
    QString home() const { return home_.dir.path(); }
    QString filePath(const QString& name) const { return home_.dir.filePath(name); }

private:
    struct Home {
        explicit Home(bool isolate)
        {
            if (isolate)
                isolateUserFolders(dir.path());
        }
        QTemporaryDir dir;
    };
    Home home_;
    QCoreApplication app_;
};

} // namespace bench
