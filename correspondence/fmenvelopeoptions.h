#pragma once

// "Envelope Print Options": what one envelope run prints. How the envelope lies in the printer
// (nine feed buttons), a logo picture and its place in inches, and the return address (filled
// from the agency record while empty). The choices are kept per user under "Envelopes" with the
// window's placement.

#include <QDialog>
#include <QList>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ui {
class FormStorage;
}

class TfmEnvelopeOptions : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FeedMethods = 9;

    explicit TfmEnvelopeOptions(AppContext &ctx, QWidget *parent = nullptr);

    // The number (0 to 8) of the feed button that is down; recorded by OK.
    int FeedMethod() const { return m_feedMethod; }
    void setFeedMethod(int method);
    QStringList ReturnLines() const;

    // Controls.
    QList<QToolButton *> FeedButtons;   // by feed method: row by row, left to right
    QCheckBox *PrintLogo = nullptr;     // " Print Logo &Image"
    QLineEdit *LogoLeft = nullptr, *LogoTop = nullptr, *LogoWidth = nullptr, *LogoHeight = nullptr;
    QLineEdit *LogoFileName = nullptr;
    QToolButton *LogoBrowseBtn = nullptr;
    QLabel *LogoPreview = nullptr;
    QCheckBox *PrintReturnAddress = nullptr;   // " Print &Return Address"
    QCheckBox *PrintCompanyName = nullptr;     // " Print &Your Company Name"
    QPlainTextEdit *ReturnAddress = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Fills the return address from the agency record, replacing its text.
    void FillReturnAddress();
    // Takes a chosen logo file: its name without double quotes, and the preview.
    void SetLogoFile(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    int m_feedMethod = 0;
    void OKBtnClick();
    void updateReturnControls();
    void updatePreview();
    void leftExited();
    void browseLogo();
    void restoreChoices();
    void storeChoices();
};
