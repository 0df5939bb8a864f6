#pragma once

// The first-start question: how this workstation shares the data.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TfmInitializationStartup : public QDialog
{
    Q_OBJECT
public:
    explicit TfmInitializationStartup(QWidget *parent = nullptr);

    // The position of the selected method in the list (DeploymentMethodTexts).
    int selectedMethod() const;
    void setSelectedMethod(int method);

    QLabel *lblPrompt = nullptr;
    QListWidget *lbMethods = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
};
