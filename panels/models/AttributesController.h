#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QString>

namespace sorel {

// The current dataset's attributes (of the attribute-group file), in id order: the list behind
// the attribute combo boxes, and the lookup of attribute ids, rows and names.
class AttributesController : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AttributesController(int datasetId);

    // Attribute id to name of the dataset's attributes; -1 means the controller's own dataset.
    QMap<int, QString> attributes(int datasetId) const;
    int attributeCount(int datasetId) const;
    void setDatasetId(int datasetId);
    int datasetId() const { return datasetId_; }

    // The attribute id at the row of the id-ordered list; -1 outside it.
    int idAt(int row) const;
    // The row of the attribute id; -1 when it is not among the attributes.
    int rowOf(int attributeId) const;

    // Asks the database at every call.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int datasetId_;
    QMap<int, QString> attributes_;
};

} // namespace sorel
