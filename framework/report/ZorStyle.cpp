/*
 * Fills the formats once, at construction, each family starting from a base format that is copied
 * and then altered. A copy takes the values its source has at that moment, so a source must be
 * complete before the line that copies it. Later changes to one format do not reach its copies. A
 * report inherits the struct, which gives it a set of its own.
 */
#include "framework/report/ZorStyle.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace zor {

ZorStyle::ZorStyle()
{
    rootFrameFormat.setTopMargin(10);
    rootFrameFormat.setRightMargin(10);
    rootFrameFormat.setBottomMargin(10);
    rootFrameFormat.setLeftMargin(10);

    paragraphFormat.setTopMargin(12);
    paragraphFormat.setBottomMargin(10);
    flushBlockFormat.setTopMargin(0);
    // Keeps the bottom margin of 10 and replaces the top margin of 12 by 18.
    sectionBlockFormat = paragraphFormat;
    sectionBlockFormat.setTopMargin(18);
    rightCellBlockFormat.setLeftMargin(4);
    rightCellBlockFormat.setRightMargin(4);
    rightCellBlockFormat.setAlignment(Qt::AlignRight);
    // The copy brings the side margins of 4; the alignment that comes with it is replaced.
    leftCellBlockFormat = rightCellBlockFormat;
    leftCellBlockFormat.setAlignment(Qt::AlignLeft);
    centerCellBlockFormat = rightCellBlockFormat;
    centerCellBlockFormat.setAlignment(Qt::AlignHCenter);
    const QBrush headerBackground(QColor(245, 250, 255, 255), Qt::SolidPattern);
    // Header formats differ from their cell formats in the background alone, so header and body
    // text line up.
    centerHeaderBlockFormat = centerCellBlockFormat;
    centerHeaderBlockFormat.setBackground(headerBackground);
    leftHeaderBlockFormat = leftCellBlockFormat;
    leftHeaderBlockFormat.setBackground(headerBackground);
    indentBlockFormat = flushBlockFormat;
    indentBlockFormat.setLeftMargin(10);

    const QBrush black(QColor(QStringLiteral("#000000")), Qt::SolidPattern);
    textFormat.setFontPointSize(8);
    textFormat.setUnderlineStyle(QTextCharFormat::NoUnderline);
    textFormat.setFontWeight(QFont::Normal);
    textFormat.setForeground(black);
    textFormat.setFontItalic(false);
    italicFormat = textFormat;
    italicFormat.setFontItalic(true);
    boldFormat = textFormat;
    boldFormat.setFontWeight(QFont::Bold);
    boldFormat.setForeground(black);
    // From here each format builds on the one before: bold at 8 points, then 9, 10 and 12, where
    // the title also gains an underline.
    strongFormat = boldFormat;
    subheadingFormat = strongFormat;
    subheadingFormat.setFontPointSize(9);
    headingFormat = subheadingFormat;
    headingFormat.setFontPointSize(10);
    titleFormat = headingFormat;
    titleFormat.setFontPointSize(12);
    titleFormat.setUnderlineStyle(QTextCharFormat::SingleUnderline);

    // merge, as a plain character format cannot be assigned to a table cell format.
    cellFormat.merge(textFormat);
    cellFormat.setLeftPadding(10);
    cellFormat.setRightPadding(10);
    boldCellFormat = cellFormat;
    boldCellFormat.setFontWeight(QFont::Bold);
    underlinedCellFormat = boldCellFormat;
    underlinedCellFormat.setUnderlineStyle(QTextCharFormat::SingleUnderline);

    errorFormat = textFormat;
    errorFormat.setForeground(QBrush(QColor(QStringLiteral("#ff0000")), Qt::SolidPattern));

    tableFormat.setAlignment(Qt::AlignLeft);
    tableFormat.setBackground(QBrush(QColor(QStringLiteral("#ffffff")), Qt::SolidPattern));
    tableFormat.setCellPadding(2);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorder(1);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setBorderBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    tableFormat.setTopMargin(12);
    tableFormat.setBottomMargin(10);
    tableFormat.setLeftMargin(10);
    // Not a copy of tableFormat: alignment, background, padding and spacing stay at Qt's defaults.
    plainTableFormat.setBorder(0);
    plainTableFormat.setTopMargin(12);
    plainTableFormat.setBottomMargin(10);
    plainTableFormat.setLeftMargin(10);
    paddedCellFormat.setLeftPadding(10);
}

} // namespace zor
