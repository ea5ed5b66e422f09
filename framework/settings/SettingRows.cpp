/*
 * Keeps the settings rows in an ordered map and answers reads from it. apply sets one row
 * directly, or walks the map and erases the rows that SettingChange::touches selects. The matcher
 * like serves both that selection and countPositions.
 */
#include "framework/settings/SettingRows.h"

#include <QVector>

#include <set>

namespace zor {

namespace {

uint foldAscii(uint c)
{
    // Letters beyond A to Z are left alone, so they match in their own case only.
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

} // namespace

bool SettingChange::touches(const QString& rowKey, int rowPosition) const
{
    switch (kind) {
    case Set:
        return rowKey == key && rowPosition == position;
    case RemoveLike:
        return SettingRows::like(key, rowKey);
    case RemoveTail:
        // Here "_" and "%" in key are plain characters. Position 2 keeps rows 0 to 2 and selects 3
        // onwards; -1 selects from 0.
        return rowKey.startsWith(key) && rowPosition > position;
    }
    return false;
}

void SettingRows::add(const QString& key, int position, const QVariant& value)
{
    rows_.emplace(std::make_pair(key, position), value);
}

void SettingRows::apply(const SettingChange& change)
{
    if (change.kind == SettingChange::Set) {
        rows_[{change.key, change.position}] = change.value;
        return;
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (change.touches(it->first.first, it->first.second))
            it = rows_.erase(it);
        else
            ++it;
    }
}

QVariant SettingRows::value(const QString& key, int position) const
{
    const auto found = rows_.find({key, position});
    return found == rows_.end() ? QVariant() : found->second;
}

int SettingRows::countPositions(const QString& pattern) const
{
    // An element may have several keys: two keys at positions 0 and 1 are four rows but count as
    // 2.
    std::set<int> positions;
    for (const auto& row : rows_) {
        if (like(pattern, row.first.first))
            positions.insert(row.first.second);
    }
    return static_cast<int>(positions.size());
}

bool SettingRows::like(const QString& pattern, const QString& text)
{
    // Characters, not UTF-16 units: "_" stands for one character, as in SQLite.
    const QVector<uint> p = pattern.toUcs4();
    const QVector<uint> t = text.toUcs4();
    int i = 0;
    int j = 0;
    // The last "%" seen and the text position it was tried at, for backtracking.
    int star = -1;
    int resume = 0;
    while (j < t.size()) {
        if (i < p.size() && p[i] == '%') {
            star = i++;
            resume = j;
        } else if (i < p.size() && (p[i] == '_' || foldAscii(p[i]) == foldAscii(t[j]))) {
            ++i;
            ++j;
        } else if (star >= 0) {
            // Lets the last "%" take one more character and tries again. For "a%bc" on "abbc", "b"
            // fits the first b, "c" fails on the second, and the retry from there matches.
            i = star + 1;
            j = ++resume;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i] == '%')
        ++i;
    return i == p.size();
}

} // namespace zor
