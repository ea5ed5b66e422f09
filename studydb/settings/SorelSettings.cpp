/*
 * Fills the settings registry from settingKeyTable in two passes split by store, and derives
 * folders and display names from the registered values. The constructor takes the PerUser rows, so
 * those can be read as soon as instance returns. The Database rows wait for initDbSettings, which
 * first adds a store on the opened database. dbPath has to work before that call, because its
 * result is what the database is opened with.
 */
#include "studydb/settings/SorelSettings.h"

#include "framework/settings/SettingsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SettingKeyTable.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QDir>

SorelSettings* SorelSettings::instance()
{
    static SorelSettings settings;
    return &settings;
}

SorelSettings::SorelSettings()
{
    for (const sorel::SettingKeyEntry& key : sorel::settingKeyTable()) {
        if (key.store == sorel::SettingStore::PerUser)
            registerSetting(key.id, QString::fromLatin1(key.name), key.defaultValue);
    }
    setKeepIds(sorel::keptSettingIds());
}

SorelSettings::~SorelSettings() = default;

void SorelSettings::initDbSettings(zor::SqliteDb* database, zor::DbModel* settingsModel)
{
    // The vector owns each store, and addProxy gets only a raw pointer. Stores of earlier calls
    // stay in the vector, so pointers handed out before remain valid.
    databaseStores_.push_back(std::make_unique<zor::SettingsController>(database, settingsModel));
    addProxy(databaseStores_.back().get());
    for (const sorel::SettingKeyEntry& key : sorel::settingKeyTable()) {
        if (key.store == sorel::SettingStore::Database)
            registerSetting(key.id, QString::fromLatin1(key.name), key.defaultValue);
    }
    setValue(sorel::ProgramVersionKey, defaultValue(sorel::ProgramVersionKey));
    setValue(sorel::DbVersionKey, defaultValue(sorel::DbVersionKey));
}

QString SorelSettings::dbPath(int id)
{
    const QString folder = appDataDir(QStringLiteral("Sorel"));
    if (!QDir().mkpath(folder)) {
        setErrorText(QStringLiteral("Unable to create db path."));
        return QString();
    }
    // An empty name under id gives a path ending in the separator; openStudyDatabase tests for
    // that ending.
    return folder + QDir::separator() + stringValue(id);
}

QString SorelSettings::directory(int id, bool create)
{
    QString folder = stringValue(id);
    if (folder.isEmpty())
        folder = documentsDir(stringValue(sorel::ProgramNameKey));
    if (create && !QDir(folder).exists())
        QDir().mkpath(folder);
    // The path comes back whether or not the folder exists.
    return folder;
}

QString SorelSettings::tagLifeCurveName(int type)
{
    switch (type) {
    case sorel::NoCurve:
        return QStringLiteral("None");
    case sorel::NonParametricCurve:
        return QStringLiteral("Non-Parametric");
    case sorel::Weibull2Curve:
        return QStringLiteral("Weibull 2-parameter");
    case sorel::Weibull3Curve:
        return QStringLiteral("Weibull 3-parameter");
    case sorel::VitalityCurve:
        return QStringLiteral("Vitality");
    default:
        return QStringLiteral("NA");
    }
}
