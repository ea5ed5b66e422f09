#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QGridLayout;
class QLayout;
class QTextDocument;
class QTextEdit;

namespace zor {

// Read-only viewer of a report's text, shown in a sub-window.
class QtRTextWidget : public QWidget {
    Q_OBJECT

public:
    QtRTextWidget();
    ~QtRTextWidget() override;

    QTextEdit* textEdit() const { return m_textEdit; }
    // html parsed already into a document of this thread (on a worker, before it was moved
    // here), which the next updateHtml of the same html shows instead of parsing html on this
    // thread. The next updateHtml drops it; one of another html, or with a document set from
    // outside, parses html as before.
    void takeParsed(const QString& html, std::unique_ptr<QTextDocument> parsed);

public slots:
    virtual void setDocument(QTextDocument* document);
    // Shows html from its start, as QTextEdit::setHtml does. The text it shows already is not
    // parsed and laid out again (a report's text of many tables takes long): the view only goes
    // back to its start.
    virtual void updateHtml(const QString& html);
    // Deletes the current layout and installs the given one.
    void replaceLayout(QLayout* layout);

private:
    // Whether parsed shows html exactly as setHtml on the edit's own document would.
    bool canShowParsed(const QString& html) const;
    void showParsed();

    QTextEdit* m_textEdit;
    // The text last set and the document it was set on (another document shows another text).
    QString m_shownHtml;
    const QTextDocument* m_shownDocument = nullptr;
    // The document the widget itself made or took; a document set from outside is not one.
    QPointer<QTextDocument> m_ownDocument;
    QString m_parsedHtml;
    std::unique_ptr<QTextDocument> m_parsed;
};

} // namespace zor
