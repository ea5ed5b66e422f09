// The output pane: one paragraph per message, in four formats, always
// appended at the end.
#include "framework/mainwindow/OutputDockWidget.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <gtest/gtest.h>

using zor::OutputDockWidget;

namespace {

// Writes messages to the output pane and inspects the text document behind it, block by block. The
// format is read from the first fragment of a block, so the block asked for must contain text. One
// test sends a single message to a fresh pane for each type value; another sends several to one
// pane and checks their order and the cursor.
QTextCharFormat formatOfBlock(const QTextDocument* document, int number)
{
    return document->findBlockByNumber(number).begin().fragment().charFormat();
}

} // namespace

TEST(OutputDockWidget, IsAReadOnlyPaneTitledOutput)
{
    OutputDockWidget dock;
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Output"));
    // The text edit is the dock's content widget itself, with no container in between.
    EXPECT_EQ(dock.widget(), dock.textEdit());
    EXPECT_TRUE(dock.textEdit()->isReadOnly());
    EXPECT_EQ(dock.textEdit()->document()->rootFrame()->frameFormat().leftMargin(), 10);
}

TEST(OutputDockWidget, EachTypeHasItsFormat)
{
    struct Case {
        int type;
        qreal pointSize;
        bool bold;
        bool italic;
        QColor color; // invalid: none set
    };
    // Types 0 to 3 are the four formats. The values 7 and -1 lie outside them and come out in the
    // plain format of type 0.
    const Case cases[] = {
        {0, 10, false, false, QColor()}, {1, 10, false, true, QColor()},
        {2, 10, false, false, Qt::red},  {3, 12, true, false, QColor()},
        {7, 10, false, false, QColor()}, {-1, 10, false, false, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OutputDockWidget dock;
        dock.out(QStringLiteral("message"), OutputDockWidget::OutputType(c.type));
        const QTextCharFormat format = formatOfBlock(dock.textEdit()->document(), 0);
        EXPECT_EQ(format.fontPointSize(), c.pointSize);
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(format.fontItalic(), c.italic);
        // Types without a colour must leave the foreground unset, not set it to black, so that the
        // text takes its colour from the view's palette.
        if (c.color.isValid())
            EXPECT_EQ(format.foreground().color(), c.color);
        else
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
    }
}

TEST(OutputDockWidget, MessagesAreParagraphsAppendedAtTheEnd)
{
    OutputDockWidget dock;
    QTextEdit* edit = dock.textEdit();
    dock.out(QStringLiteral("Loading..."), OutputDockWidget::Normal);
    // A click in the view moves the view's cursor, not the pane's.
    QTextCursor clicked = edit->textCursor();
    // Position 2 is inside "Loading...", so text inserted at the view's cursor would split that
    // word.
    clicked.setPosition(2);
    edit->setTextCursor(clicked);
    dock.out(QStringLiteral("two\nlines"), OutputDockWidget::Error);
    dock.out(QStringLiteral("Done."), OutputDockWidget::Heading);

    const QTextDocument* document = edit->document();
    // The line break in the second message makes two blocks. The last, empty block is there
    // because a message leaves a new paragraph open behind it, which gives five blocks for three
    // messages.
    const QStringList expected = {QStringLiteral("Loading..."), QStringLiteral("two"),
                                  QStringLiteral("lines"), QStringLiteral("Done."), QString()};
    ASSERT_EQ(document->blockCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(document->findBlockByNumber(i).text(), expected[i]) << i;
    // Block 2 is "lines", the second half of the error, so the red format holds across the line
    // break.
    EXPECT_EQ(formatOfBlock(document, 2).foreground().color(), QColor(Qt::red));
    // The click left the view's cursor at position 2; writing a message brings it back to the end.
    EXPECT_TRUE(edit->textCursor().atEnd());
}
