/*
 * Turns a history into text; trimming removes the blank left after the last code.
 */
#include "numerics/statistics/HistoryCode.h"

namespace zor {

QString historyToString(const QVector<int>& history, bool includeFirst)
{
    QString text;
    for (int i = includeFirst ? 0 : 1; i < history.size(); ++i)
        text += QString::number(history[i]) + QLatin1Char(' ');
    return text.trimmed();
}

} // namespace zor
