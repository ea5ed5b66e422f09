#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The attribute groups: one per distinct value of an attribute of the loaded
// attribute-group file, each with the tags that have that value. An attribute id
// of -1 stands for every attribute where an operation says so.
class AttributeGroupsController {
public:
    // Group id to name, of one attribute or (-1) of all.
    QMap<int, QString> groupNames(int attributeId);
    // The attribute's group ids in the order of their names; none for -1.
    QList<int> groupIds(int attributeId);
    // The attribute the group belongs to; -1 for no such group.
    int attributeId(int groupId);
    // Attribute id to its number of groups; attributes without groups are absent.
    QMap<int, int> groupCounts();
    // Group id to its number of tags, of one attribute or (-1) of all; groups
    // without tags are absent.
    QMap<int, int> groupTagCounts(int attributeId);
    // Sets the selected flag of every group of every attribute.
    void setAllSelected(bool selected);
};
