/*
 * Lets the user choose how envelopes are fed and what is printed on them, and keeps those choices
 * between runs. The constructor builds the controls, attaches the storage, loads the saved choices
 * into the controls and then brings the feed buttons and the enabled states into line with them.
 * m_feedMethod is the one choice held outside a control; clicks and setFeedMethod() both write it.
 * Showing the window fills an empty return address from the database. Only OK writes the choices
 * back.
 */
#include "correspondence/fmenvelopeoptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "correspondence/envelopes.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace {

const QString StorageSection = QStringLiteral("Envelopes");

// A page with the envelope where the feed method puts it, for the feed buttons.
QIcon feedIcon(int method)
{
    const bool portrait = feedIsPortrait(method);
    const QSize page = portrait ? QSize(26, 34) : QSize(34, 26);
    const QSize envelope = portrait ? QSize(14, 8) : QSize(20, 10);
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Centres the page in the 36 by 36 picture: a portrait page of 26 by 34 starts at (5, 1).
    const QPoint corner((36 - page.width()) / 2, (36 - page.height()) / 2);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's size each way, so
    // the size is cut by one to keep the outline inside the page.
    p.drawRect(QRect(corner, page - QSize(1, 1)));
    const QPoint at = corner + QPoint(feedOffsetX(method, page.width() - envelope.width()),
                                      feedOffsetY(method, page.height() - envelope.height()));
    p.setBrush(QColor(70, 110, 180));
    p.drawRect(QRect(at, envelope - QSize(1, 1)));
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

// Lines kept as one value (a configuration file holds one line a key): "\n" between them, a
// backslash of the text doubled.
QString escapeLines(const QString &text)
{
    // Doubling the backslash keeps typed text apart from a line break: a typed backslash and "n"
    // are stored as two backslashes and "n", a real break as one backslash and "n".
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

// Undoes escapeLines() by reading pairs from left to right, so a doubled backslash is used up
// before the letter after it is looked at. A single backslash at the very end stays as it is;
// before a letter other than "n" it is dropped and the letter kept.
QString unescapeLines(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            ++i;
            out += text.at(i) == QLatin1Char('n') ? QLatin1Char('\n') : text.at(i);
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

TfmEnvelopeOptions::TfmEnvelopeOptions(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmEnvelopeOptions"));
    setWindowTitle(QStringLiteral("Envelope Print Options"));

    auto *feedBox = new QGroupBox(QStringLiteral("&Feed Method"), this);
    auto *feedGrid = new QGridLayout(feedBox);
    auto *feedGroup = new QButtonGroup(this);
    for (int method = 0; method < FeedMethods; ++method) {
        auto *b = new QToolButton(feedBox);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setIcon(feedIcon(method));
        b->setIconSize(QSize(36, 36));
        b->setToolTip(feedIsPortrait(method) ? QStringLiteral("Portrait") : QStringLiteral("Landscape"));
        // The button's id in the group is the feed method itself, so a click hands over the number
        // to store.
        feedGroup->addButton(b, method);
        // Three buttons a row: method 5 lands in row 1, column 2, both counted from 0.
        feedGrid->addWidget(b, method / 3, method % 3);
        FeedButtons << b;
    }
    feedGroup->setExclusive(true);
    // idClicked comes from the user's clicks only; a button checked by code does not change
    // m_feedMethod, which is why setFeedMethod() sets both.
    connect(feedGroup, &QButtonGroup::idClicked, this, [this](int id) { m_feedMethod = id; });

    PrintLogo = new QCheckBox(QStringLiteral(" Print Logo &Image"), this);
    auto *positionBox = new QGroupBox(QStringLiteral("Logo Image &Position"), this);
    positionBox->setToolTip(QStringLiteral("Enter values in inches"));
    auto *positionForm = new QFormLayout(positionBox);
    // The first text of each box is also its default: restoreChoices() falls back on whatever the
    // box holds when nothing is stored.
    auto positionEdit = [&](const QString &caption, const QString &first) {
        auto *e = new QLineEdit(first, positionBox);
        e->setToolTip(QStringLiteral("Enter values in inches"));
        e->setMaximumWidth(fontMetrics().averageCharWidth() * 10);
        positionForm->addRow(caption, e);
        return e;
    };
    LogoLeft = positionEdit(QStringLiteral("Left"), QStringLiteral("0.25"));
    LogoTop = positionEdit(QStringLiteral("Top"), QStringLiteral("0.25"));
    LogoWidth = positionEdit(QStringLiteral("Width"), QStringLiteral("2.5"));
    LogoHeight = positionEdit(QStringLiteral("Height"), QStringLiteral("1.2"));
    connect(LogoLeft, &QLineEdit::editingFinished, this, &TfmEnvelopeOptions::leftExited);

    auto *fileBox = new QGroupBox(QStringLiteral("Logo Image File &Name"), this);
    auto *fileLine = new QHBoxLayout(fileBox);
    LogoFileName = new QLineEdit(fileBox);
    LogoBrowseBtn = new QToolButton(fileBox);
    LogoBrowseBtn->setText(QStringLiteral("..."));
    LogoBrowseBtn->setToolTip(QStringLiteral("Choose Logo Image File"));
    fileLine->addWidget(LogoFileName, 1);
    fileLine->addWidget(LogoBrowseBtn);
    connect(LogoBrowseBtn, &QToolButton::clicked, this, &TfmEnvelopeOptions::browseLogo);
    // textChanged also fires when code sets a new name, so restored and browsed files get their
    // preview without a call of their own.
    connect(LogoFileName, &QLineEdit::textChanged, this, &TfmEnvelopeOptions::updatePreview);

    LogoPreview = new QLabel(this);
    LogoPreview->setFixedSize(160, 80);
    LogoPreview->setAlignment(Qt::AlignCenter);
    LogoPreview->hide();

    PrintReturnAddress = new QCheckBox(QStringLiteral(" Print &Return Address"), this);
    PrintCompanyName = new QCheckBox(QStringLiteral(" Print &Your Company Name"), this);
    PrintCompanyName->setChecked(true);
    ReturnAddress = new QPlainTextEdit(this);
    ReturnAddress->setLineWrapMode(QPlainTextEdit::NoWrap);
    ReturnAddress->setFixedHeight(fontMetrics().lineSpacing() * 6);
    // toggled follows changes made by code as well, so restoring the choice updates the controls.
    // The company box below uses clicked instead, so restoring it does not overwrite the stored
    // address.
    connect(PrintReturnAddress, &QCheckBox::toggled, this, &TfmEnvelopeOptions::updateReturnControls);
    // A click on the company box builds the address anew; typed changes give way to it.
    connect(PrintCompanyName, &QCheckBox::clicked, this, &TfmEnvelopeOptions::FillReturnAddress);

    auto *left = new QVBoxLayout;
    left->addWidget(feedBox);
    left->addStretch();
    auto *logo = new QVBoxLayout;
    logo->addWidget(PrintLogo);
    logo->addWidget(positionBox);
    logo->addWidget(fileBox);
    logo->addWidget(LogoPreview, 0, Qt::AlignCenter);
    logo->addStretch();
    auto *returnColumn = new QVBoxLayout;
    returnColumn->addWidget(PrintReturnAddress);
    returnColumn->addWidget(PrintCompanyName);
    returnColumn->addWidget(ReturnAddress);
    returnColumn->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(logo, 1);
    columns->addLayout(returnColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmEnvelopeOptions::OKBtnClick);

    m_storage = ui::attachPlacement(this, StorageSection);
    m_storage->activate();
    restoreChoices();
    // The stored number was taken over unchecked; this brings it into range and presses the
    // matching button.
    setFeedMethod(m_feedMethod);
    // Needed although toggled is connected: a box restored to the unchecked state it already had
    // sends no signal, and the address controls would stay enabled.
    updateReturnControls();
}

// A number outside 0 to 8 becomes 0, so 9 or -1 from an edited configuration selects the first
// button instead of reaching past the list.
void TfmEnvelopeOptions::setFeedMethod(int method)
{
    m_feedMethod = method >= 0 && method < FeedMethods ? method : 0;
    FeedButtons.at(m_feedMethod)->setChecked(true);
}

// Empty text gives no lines at all, because split() would return one empty line for it. Blank
// lines between others are kept.
QStringList TfmEnvelopeOptions::ReturnLines() const
{
    const QString text = ReturnAddress->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The address is read before the box is touched, so after a database error the old text stays.
void TfmEnvelopeOptions::FillReturnAddress()
{
    try {
        ReturnAddress->setPlainText(AgentReturnAddress(m_ctx.dbSYS, PrintCompanyName->isChecked()).join(QLatin1Char('\n')));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Quotes around a pasted path would keep the file from being found. The preview follows through
// textChanged.
void TfmEnvelopeOptions::SetLogoFile(const QString &fileName)
{
    QString name = fileName;
    name.remove(QLatin1Char('"'));
    LogoFileName->setText(name);
}

// Only an empty box is filled, so a stored or edited address survives. An address the user has
// cleared comes back the next time the window is shown.
void TfmEnvelopeOptions::showEvent(QShowEvent *event)
{
    if (ReturnAddress->toPlainText().isEmpty())
        FillReturnAddress();
    QDialog::showEvent(event);
}

// Stores before closing; Cancel does not pass through here and leaves the stored choices as they
// were.
void TfmEnvelopeOptions::OKBtnClick()
{
    storeChoices();
    accept();
}

void TfmEnvelopeOptions::updateReturnControls()
{
    const bool on = PrintReturnAddress->isChecked();
    ReturnAddress->setEnabled(on);
    PrintCompanyName->setEnabled(on);
}

// Runs on every keystroke in the file name, so a half-typed name, a folder or an unreadable
// picture just hides the preview without a message.
void TfmEnvelopeOptions::updatePreview()
{
    const QString name = LogoFileName->text();
    QImage picture;
    if (!name.isEmpty() && QFileInfo(name).isFile())
        picture = QImageReader(name).read();
    if (picture.isNull()) {
        LogoPreview->clear();
        LogoPreview->hide();
        return;
    }
    // The picture fills the 160 by 80 label as far as its proportions allow: 400 by 100 becomes
    // 160 by 40, and a small 40 by 40 grows to 80 by 80.
    LogoPreview->setPixmap(QPixmap::fromImage(picture.scaled(LogoPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    LogoPreview->show();
}

// Reports a bad number but neither changes the text nor holds the focus. QString::toFloat() reads
// the C locale, so "0.25" passes while "0,25" and an empty box do not.
void TfmEnvelopeOptions::leftExited()
{
    bool ok = false;
    LogoLeft->text().trimmed().toFloat(&ok);
    if (!ok)
        ui::showError(QStringLiteral("'%1' is not a valid number\r\rLogo Image Position: Left").arg(LogoLeft->text()), this);
}

void TfmEnvelopeOptions::browseLogo()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Choose Logo Image File"), LogoFileName->text(),
                                                      QStringLiteral("Bitmap (*.BMP *.bmp);;JPEG (*.JPG *.jpg);;Any file (*)"));
    if (!name.isEmpty())
        SetLogoFile(name);
}

// Loads the choices under the keys storeChoices() writes. m_feedMethod is only set here; the
// constructor checks it and presses the button afterwards.
void TfmEnvelopeOptions::restoreChoices()
{
    if (!m_storage)
        return;
    m_feedMethod = m_storage->readInteger(QStringLiteral("FeedMethod"), 0);
    PrintLogo->setChecked(m_storage->readBool(QStringLiteral("PrintLogo"), false));
    LogoLeft->setText(m_storage->readString(QStringLiteral("LogoLeft"), LogoLeft->text()));
    LogoTop->setText(m_storage->readString(QStringLiteral("LogoTop"), LogoTop->text()));
    LogoWidth->setText(m_storage->readString(QStringLiteral("LogoWidth"), LogoWidth->text()));
    LogoHeight->setText(m_storage->readString(QStringLiteral("LogoHeight"), LogoHeight->text()));
    LogoFileName->setText(m_storage->readString(QStringLiteral("LogoFile")));
    PrintReturnAddress->setChecked(m_storage->readBool(QStringLiteral("PrintReturnAddress"), false));
    PrintCompanyName->setChecked(m_storage->readBool(QStringLiteral("PrintCompanyName"), true));
    ReturnAddress->setPlainText(unescapeLines(m_storage->readString(QStringLiteral("ReturnAddress"))));
}

// The positions are stored as typed, not as numbers, so they come back exactly as the user left
// them.
void TfmEnvelopeOptions::storeChoices()
{
    if (!m_storage)
        return;
    m_storage->writeInteger(QStringLiteral("FeedMethod"), m_feedMethod);
    m_storage->writeBool(QStringLiteral("PrintLogo"), PrintLogo->isChecked());
    m_storage->writeString(QStringLiteral("LogoLeft"), LogoLeft->text());
    m_storage->writeString(QStringLiteral("LogoTop"), LogoTop->text());
    m_storage->writeString(QStringLiteral("LogoWidth"), LogoWidth->text());
    m_storage->writeString(QStringLiteral("LogoHeight"), LogoHeight->text());
    m_storage->writeString(QStringLiteral("LogoFile"), LogoFileName->text());
    m_storage->writeBool(QStringLiteral("PrintReturnAddress"), PrintReturnAddress->isChecked());
    m_storage->writeBool(QStringLiteral("PrintCompanyName"), PrintCompanyName->isChecked());
    m_storage->writeString(QStringLiteral("ReturnAddress"), escapeLines(ReturnAddress->toPlainText()));
}
