/*
 * Serves a dataset's attributes as a read-only list. The map of ids to names is cached at
 * construction and on a dataset change; row texts and id lookups use the cache, while counts query
 * the database again. Because the map is ordered by id, a row number picks the same attribute from
 * its keys and from its values.
 */
#include "panels/models/AttributesController.h"

#include "studydb/queries/DatasetAttributesController.h"

#include <QColor>
#include <QFont>

namespace sorel {

// datasetId_ is declared before attributes_ and so is initialised first; attributes(-1) depends on
// that, since -1 resolves to datasetId_.
AttributesController::AttributesController(int datasetId)
    : datasetId_(datasetId), attributes_(attributes(-1))
{
}

QMap<int, QString> AttributesController::attributes(int datasetId) const
{
    return DatasetAttributesController().attributes(datasetId == -1 ? datasetId_ : datasetId);
}

int AttributesController::attributeCount(int datasetId) const
{
    return attributes(datasetId).size();
}

void AttributesController::setDatasetId(int datasetId)
{
    beginResetModel();
    // The id has to change before the reload, because attributes(-1) reads it.
    datasetId_ = datasetId;
    attributes_ = attributes(-1);
    endResetModel();
}

int AttributesController::idAt(int row) const
{
    if (row < 0 || row >= attributes_.size())
        return -1;
    // With ids 2 and 5 cached, row 1 gives 5, and rowOf(5) gives 1 again.
    return attributes_.keys().at(row);
}

int AttributesController::rowOf(int attributeId) const
{
    return attributes_.keys().indexOf(attributeId);
}

int AttributesController::rowCount(const QModelIndex&) const
{
    return attributeCount(-1);
}

QVariant AttributesController::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.model() != this)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The row count is queried afresh and can exceed the cached map, so a row past its end
        // yields no text.
        if (index.row() >= attributes_.size())
            return QVariant();
        return attributes_.values().at(index.row());
    case Qt::FontRole: {
        QFont font;
        font.setCapitalization(QFont::Capitalize);
        return font;
    }
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft);
    default:
        return QVariant();
    }
}

QVariant AttributesController::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

} // namespace sorel
