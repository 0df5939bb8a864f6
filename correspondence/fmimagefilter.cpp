/*
 * Collects the criteria for the imaging list in three pattern lines and a type list. Nothing is
 * stored apart from the widgets: Filter() reads them afresh on each call, and the list's owner
 * hangs its rebuild on OnApply. Both buttons end in that callback, so the owner must set it before
 * a click has any effect on the list.
 */
#include "correspondence/fmimagefilter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmImageFilter::TfmImageFilter(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Imaging Filter Criteria"));
    EditName = new QLineEdit(this);
    EditDescription = new QLineEdit(this);
    EditKeyWords = new QLineEdit(this);
    TypeList = new QComboBox(this);
    // The order of these texts matters, because Filter() hands on the chosen index and not the
    // text; index 0 has to stay the entry for no filter.
    TypeList->addItems(ImageFilterTypeTexts());
    const QString hint = QStringLiteral("\"%\" stands for any text: \"Smith%\" finds what starts with Smith, "
                                        "\"%Smith%\" what holds it anywhere. Letter case counts only outside A to Z.");
    for (QLineEdit *e : {EditName, EditDescription, EditKeyWords}) {
        e->setToolTip(hint);
        e->setMinimumWidth(240);
    }
    auto *form = new QFormLayout;
    auto row = [this, form](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("Filter By &Name"), EditName);
    row(QStringLiteral("Filter By &Description"), EditDescription);
    row(QStringLiteral("Filter By &Keyword"), EditKeyWords);
    row(QStringLiteral("Filter By &Type"), TypeList);

    ApplyBtn = new QPushButton(QStringLiteral("&Apply Filter"), this);
    CancelFilterBtn = new QPushButton(QStringLiteral("&Cancel Filter"), this);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a window without an owner's callback ignores
        // the click.
        if (OnApply)
            OnApply();
    });
    connect(CancelFilterBtn, &QPushButton::clicked, this, &TfmImageFilter::CancelFilterClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelFilterBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

ImageListFilter TfmImageFilter::Filter() const
{
    return {EditName->text(), EditDescription->text(), EditKeyWords->text(), TypeList->currentIndex()};
}

void TfmImageFilter::CancelFilterClick()
{
    // The fields are reset before OnApply, whose receiver reads them back through Filter().
    EditName->clear();
    EditDescription->clear();
    EditKeyWords->clear();
    TypeList->setCurrentIndex(0);
    if (OnApply)
        OnApply();
}
