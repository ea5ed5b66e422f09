/*
 * Holds the fixed list of the program's settings, a row giving an id, a stored name, the store the
 * value belongs to and a default. settingKeyTable builds the list afresh on each call, and
 * keptSettingIds names a small subset of the same ids. The two have to agree, so an id dropped
 * from the first should leave the second as well. Nothing here reads or writes a stored value.
 */
#include "studydb/settings/SettingKeyTable.h"

#include "studydb/settings/SettingKey.h"

#include <QDir>
#include <QString>

namespace sorel {

// The default of data_dir comes from QDir::homePath() at the time of the call, so it follows the
// user running the program. The other defaults are constants, and db_dir is the relative name
// "db".
std::vector<SettingKeyEntry> settingKeyTable()
{
    // The store letter decides where a value lives: Q rows are per user, D rows belong to the
    // database. Changing a letter here does not move a value already saved. db_dir and db_name
    // need to stay Q, since a setting that says which database to open cannot first be read from
    // that database.
    const SettingStore Q = SettingStore::PerUser;
    // Related settings can be split between the stores. selected_attribute is a D row while
    // selected_attribute_groups is a Q row, so a different database brings its own attribute id
    // but not its own groups.
    const SettingStore D = SettingStore::Database;
    // QVariant() is an invalid value and stands for no default; toInt on it gives 0, so a reader
    // that must tell 0 from unset has to check isValid. The default of current_datset is -1
    // because 0 and no dataset should not be confused with a row id, which starts at 1. Names keep
    // their exact spelling, as in current_datset and tag_life_detection_Site, because a changed
    // name would no longer match values saved under the earlier one.
    return {
        {GeomAttributeSelectionKey, "geom_attribute_selection", Q, QVariant()},
        {GeomCapthistReportKey, "geom_capthist_report", Q, QVariant()},
        {GeomCjsCovarReportKey, "geom_cjs_covar_report", Q, QVariant()},
        {GeomCfParamReportKey, "geom_cf_param_report", Q, QVariant()},
        {GeomCjsReportKey, "geom_cjs_report", Q, QVariant()},
        {GeomCjsCumReportKey, "geom_cjs_cum_report", Q, QVariant()},
        {CleanExitKey, "clean_exit", Q, QVariant(true)},
        {CommonParamsKey, "common_params", Q, QVariant()},
        {GeomFixReleasesKey, "geom_fix_releases", Q, QVariant()},
        {ConstrainCaptureParamsKey, "constrain_capture_params", Q, QVariant()},
        {GeomContrainParamsReportKey, "geom_contrain_params_report", Q, QVariant()},
        {ConstrainSurvivalParamsKey, "constrain_survival_params", Q, QVariant()},
        {GeomCumCfParamsReportKey, "geom_cum_cf_params_report", Q, QVariant()},
        {GeomCumParamsKey, "geom_cum_params", Q, QVariant()},
        {CurrentDatsetKey, "current_datset", D, QVariant(-1)},
        {CurrentTagLifeKey, "current_tag_life", D, QVariant(-1)},
        {DataDirKey, "data_dir", Q, QVariant(QDir::homePath())},
        {DbDirKey, "db_dir", Q, QVariant(QStringLiteral("db"))},
        {DbNameKey, "db_name", Q, QVariant(QStringLiteral("sorel.db"))},
        {DbMrNameKey, "db_mr_name", Q, QVariant(QStringLiteral("sorel_mr.db"))},
        {DbVersionKey, "db_version", D, QVariant(1)},
        {GeomDataLoaderKey, "geom_data_loader", Q, QVariant()},
        {EstimationEndingCriterionKey, "estimation_ending_criterion", D, QVariant(0.0001)},
        {FullVarianceBootstrapIterationsKey, "full_variance_bootstrap_iterations", D,
         QVariant(1000)},
        {FullVarianceBootstrapIterationsUsedKey, "full_variance_bootstrap_iterations_used", D,
         QVariant(0)},
        {GraphOutputHeightKey, "graph_output_height", D, QVariant(400)},
        {GraphOutputWidthKey, "graph_output_width", D, QVariant(600)},
        {InputFilesKey, "input_files", D, QVariant()},
        {IsBootstrapActiveKey, "is_bootstrap_active", D, QVariant(false)},
        {IsEstimateActiveKey, "is_estimate_active", D, QVariant(false)},
        {MinSitesKey, "min_sites", D, QVariant(4)},
        {MinReleasesKey, "min_releases", D, QVariant(3)},
        {GeomMixingKey, "geom_mixing", Q, QVariant()},
        {GeomModeledCovarReportKey, "geom_modeled_covar_report", Q, QVariant()},
        {GeomModelingKey, "geom_modeling", Q, QVariant()},
        {GeomMultiRunWizardKey, "geom_multi_run_wizard", Q, QVariant()},
        {OptimizerKey, "optimizer", D, QVariant(0)},
        {OptimizerDefaultKey, "optimizer_default", D, QVariant(0)},
        {GeomParamReportKey, "geom_param_report", Q, QVariant()},
        {PlotSymbolsReleaseKey, "plot_symbols_release", Q, QVariant(false)},
        {PlotSymbolsSiteKey, "plot_symbols_site", Q, QVariant(false)},
        {PrecisionEstKey, "precision_est", D, QVariant(4)},
        {PrecisionErrKey, "precision_err", D, QVariant(6)},
        {PrevFileKey, "prev_file", Q, QVariant()},
        {PrevTagLifeFileKey, "prev_tag_life_file", Q, QVariant()},
        {PrevInFileKey, "prev_in_file", Q, QVariant()},
        {PrevOutFileKey, "prev_out_file", Q, QVariant()},
        {ProgramNameKey, "program_name", D, QVariant(QStringLiteral("Sorel"))},
        {ProgramVersionKey, "program_version", D, QVariant(QStringLiteral("1.5.3"))},
        {R2offsetKey, "r2offset", D, QVariant(0)},
        {R3offsetKey, "r3offset", D, QVariant(0)},
        {GeomReleaseSiteMapperKey, "geom_release_site_mapper", Q, QVariant()},
        {ReleaseSiteMappingKey, "release_site_mapping", Q, QVariant()},
        {GeomReleaseSiteWizardKey, "geom_release_site_wizard", Q, QVariant()},
        {ReportsDirectoryKey, "reports_directory", Q, QVariant()},
        {SelectedAttributeKey, "selected_attribute", D, QVariant(-1)},
        {SelectedAttributeGroupsKey, "selected_attribute_groups", Q, QVariant()},
        {SelectedMultiRunAttributeKey, "selected_multi_run_attribute", D, QVariant(-1)},
        {SelectedMultiRunAttributeGroupsKey, "selected_multi_run_attribute_groups", Q, QVariant()},
        {SelectedOutputSingleKey, "selected_output_single", Q, QVariant()},
        {SelectedOutputMultiKey, "selected_output_multi", Q, QVariant()},
        {SelectedSitesKey, "selected_sites", Q, QVariant()},
        {ShowStudyDesignDialogKey, "show_study_design_dialog", Q, QVariant(true)},
        {GeomSitesKey, "geom_sites", Q, QVariant()},
        {StudyTypeKey, "study_type", D, QVariant(2)},
        {SubWinHeightKey, "sub_win_height", Q, QVariant(600)},
        {SubWinWidthKey, "sub_win_width", Q, QVariant(600)},
        {TagLifeBootstrapIterationsKey, "tag_life_bootstrap_iterations", D, QVariant(1000)},
        {TagLifeBootstrapIterationsUsedKey, "tag_life_bootstrap_iterations_used", D, QVariant(0)},
        {TagLifeCorrectionsDisabledKey, "tag_life_corrections_disabled", D, QVariant(false)},
        {TagLifeCurveKey, "tag_life_curve", Q, QVariant()},
        {TagLifeDetectionSiteKey, "tag_life_detection_Site", D, QVariant(0)},
        {GeomTagLifeKey, "geom_tag_life", Q, QVariant()},
        {TagLifeGroupMappingKey, "tag_life_group_mapping", Q, QVariant()},
        {TagLifeFileKey, "tag_life_file", D, QVariant()},
        {GeomTagLifeMapperKey, "geom_tag_life_mapper", Q, QVariant()},
        {TagLifeReleaseGroupKey, "tag_life_release_group", D, QVariant(0)},
        {GeomTagLifeReportKey, "geom_tag_life_report", Q, QVariant()},
        {TagLifeTruncationKey, "tag_life_truncation", Q, QVariant()},
        {UsingVirtualReleaseKey, "using_virtual_release", D, QVariant(false)},
        {GeomMainWindowKey, "geom_main_window", Q, QVariant()},
    };
}

// Returns ids without values and leaves the keeping to the caller. The ids listed here have rows
// in settingKeyTable, which is where their stores are found.
std::vector<int> keptSettingIds()
{
    // Nine of these eleven are Q rows, but precision_est and precision_err are D rows, so a caller
    // that looked at just the per-user store would miss two. Similar keys are not covered by their
    // likeness: prev_tag_life_file and geom_main_window are absent.
    return {DataDirKey,         PrevFileKey,         PrevInFileKey,         PrevOutFileKey,
            GeomCjsReportKey,   GeomCjsCumReportKey, GeomCapthistReportKey, GeomCfParamReportKey,
            GeomParamReportKey, PrecisionEstKey,     PrecisionErrKey};
}

} // namespace sorel
