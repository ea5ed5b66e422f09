#pragma once

#include <QMainWindow>

class QTextDocument;

namespace zor {

// A top-level window for a report's text; its slots are for subclasses.
class QtRTextWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit QtRTextWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    virtual void setDocument(QTextDocument* document);
    virtual void updateHtml(const QString& html);
    virtual void updateCsvText(const QString& text);
};

} // namespace zor
