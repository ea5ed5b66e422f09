/*
 * Looks up a tag-life dataset's name, giving callers an empty string to test for an unknown id.
 */
#include "reports/taglife/TagLifeNames.h"

#include "studydb/queries/TagLifeDatasetsController.h"

namespace sorel {

QString tagLifeDatasetName(TagLifeDatasetsController& controller, int id)
{
    const QString name = controller.name(id);
    return name == QString(QChar(0xFFFF)) ? QString() : name;
}

} // namespace sorel
