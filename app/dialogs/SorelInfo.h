#pragma once

#include <QDialog>
#include <memory>

class Ui_SorelInfo;

// The about box: the program's name, version and credits.
class SorelInfo : public QDialog {
    Q_OBJECT

public:
    SorelInfo(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
              Qt::WindowFlags flags = Qt::WindowFlags());
    ~SorelInfo() override;

    void setVersion(const QString& version);
    QString version() const;

private:
    std::unique_ptr<Ui_SorelInfo> ui_;
};
