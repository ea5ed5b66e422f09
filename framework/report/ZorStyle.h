#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFrameFormat>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

namespace zor {

// The fixed text formats every report writes with. Several are built as
// copies of others, so the constructor fills them in a fixed order.
struct ZorStyle {
    ZorStyle();

    QTextFrameFormat rootFrameFormat;

    QTextBlockFormat paragraphFormat;
    QTextBlockFormat flushBlockFormat;
    QTextBlockFormat sectionBlockFormat;
    QTextBlockFormat rightCellBlockFormat;
    QTextBlockFormat leftCellBlockFormat;
    QTextBlockFormat centerCellBlockFormat;
    QTextBlockFormat centerHeaderBlockFormat;
    QTextBlockFormat leftHeaderBlockFormat;
    QTextBlockFormat indentBlockFormat;

    QTextCharFormat textFormat;
    QTextCharFormat boldFormat;
    QTextCharFormat italicFormat;
    QTextCharFormat spareFormat1;
    QTextCharFormat spareFormat2;
    QTextCharFormat titleFormat;
    QTextCharFormat headingFormat;
    QTextCharFormat subheadingFormat;
    QTextCharFormat strongFormat;
    QTextCharFormat errorFormat;

    QTextTableFormat tableFormat;
    QTextTableFormat plainTableFormat;

    QTextTableCellFormat paddedCellFormat;
    QTextTableCellFormat boldCellFormat;
    QTextTableCellFormat underlinedCellFormat;
    QTextTableCellFormat cellFormat;
};

} // namespace zor
