/*
 * Holds a report's output choices in the widgets of a modal-style dialog, from the options given
 * at construction until apply() reads them back. The options passed in are not changed by the
 * dialog itself.
 */
#pragma once

// The report setup dialog: where a report goes (printer, preview or a file) before it runs.

#include <QDialog>

#include "platform/report/printjob.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace report {

class SetupDialog final : public QDialog
{
    Q_OBJECT
public:
    SetupDialog(const PrintOptions &options, QWidget *parent = nullptr);

    // Writes the choices into `options`.
    void apply(PrintOptions &options) const;

    // The widgets belong to the dialog through their Qt parents, so these pointers are valid only
    // while it exists.
    QRadioButton *printerButton() const { return m_printer; }
    QRadioButton *previewButton() const { return m_preview; }
    QRadioButton *fileButton() const { return m_file; }
    QLineEdit *fileNameEdit() const { return m_fileName; }
    QComboBox *formatList() const { return m_format; }
    QSpinBox *copiesEdit() const { return m_copies; }
    QCheckBox *duplexBox() const { return m_duplex; }

public slots:
    void accept() override;

private:
    QRadioButton *m_printer = nullptr;
    QRadioButton *m_preview = nullptr;
    QRadioButton *m_file = nullptr;
    QLineEdit *m_fileName = nullptr;
    QComboBox *m_format = nullptr;
    QSpinBox *m_copies = nullptr;
    QCheckBox *m_collate = nullptr;
    QCheckBox *m_duplex = nullptr;
    QLabel *m_printerName = nullptr;
    // Kept apart from the label, whose text may be the default printer's name or a notice that
    // none is installed.
    QString m_chosenPrinter;
    void updateEnabled();
    void browse();
    void printerSetup();
};

} // namespace report
