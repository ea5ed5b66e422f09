// The per-user folders under each combination of the Windows folder variables.
#include "framework/settings/ZorSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using zor::ZorSettings;

namespace {

// Sets or unsets a variable for one scope.
class ScopedEnv {
public:
    // The earlier state is read in the initialisers, before the body changes the variable. A null
    // value unsets the variable, while an empty string leaves it set but empty, and the cases
    // below tell the two apart.
    ScopedEnv(const char* name, const char* value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // flag decides which of the two is restored.
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

TEST(UserFolders, AppDataDirFromTheEnvironment)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // In each row null means unset. APPDATA wins when it has text, then USERPROFILE with
    // "Application Data" added, then Qt's generic data folder; an empty variable counts as unset.
    // An empty name ends the path at ZOR, without a trailing slash.
    const struct {
        const char* appData;
        const char* userProfile;
        const char* name;
        QString expected;
    } cases[] = {
        {"/f", nullptr, "Sorel", QStringLiteral("/f/ZOR/Sorel")},
        {"/f", "/home/u", "Sorel", QStringLiteral("/f/ZOR/Sorel")},
        {"/f", nullptr, "", QStringLiteral("/f/ZOR")},
        {nullptr, "/home/u", "Sorel", QStringLiteral("/home/u/Application Data/ZOR/Sorel")},
        {"", "/home/u", "", QStringLiteral("/home/u/Application Data/ZOR")},
        {nullptr, nullptr, "Sorel", dataHome + QStringLiteral("/ZOR/Sorel")},
        {"", "", "", dataHome + QStringLiteral("/ZOR")},
    };
    for (const auto& c : cases) {
        // Both variables are put back at the end of each round, so no case sees the values of the
        // one before.
        ScopedEnv appData("APPDATA", c.appData);
        ScopedEnv profile("USERPROFILE", c.userProfile);
        EXPECT_EQ(ZorSettings::appDataDir(QString::fromLatin1(c.name)), c.expected)
            << (c.appData ? c.appData : "(unset)") << " "
            << (c.userProfile ? c.userProfile : "(unset)");
    }
    EXPECT_FALSE(dataHome.isEmpty());
}

TEST(UserFolders, GetEnvIsEmptyWhenUnset)
{
    ScopedEnv unset("SOREL_UNSET_VARIABLE", nullptr);
    ScopedEnv set("SOREL_SET_VARIABLE", "value");
    EXPECT_EQ(ZorSettings::getEnv("SOREL_UNSET_VARIABLE"), QString());
    EXPECT_EQ(ZorSettings::getEnv("SOREL_SET_VARIABLE"), QStringLiteral("value"));
}

TEST(UserFolders, DocumentsDir)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(ZorSettings::documentsFolder(), documents);
    EXPECT_EQ(ZorSettings::documentsDir(QStringLiteral("Sorel")),
              documents + QStringLiteral("/ZOR/Sorel"));
    EXPECT_EQ(ZorSettings::documentsDir(QString()), documents + QStringLiteral("/ZOR"));
}

} // namespace
