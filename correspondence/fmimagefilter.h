#pragma once

// "Imaging Filter Criteria": the imaging browser's filter, a small tool window that stays on top.
// Its patterns and type are what the browser's list takes whenever it is built; "&Apply Filter"
// builds the list at once, "&Cancel Filter" empties the patterns, sets "<No Filter>" and builds
// the list too.

#include <functional>

#include <QWidget>

#include "correspondence/imagelist.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmImageFilter : public QWidget
{
    Q_OBJECT
public:
    explicit TfmImageFilter(QWidget *parent = nullptr);

    QLineEdit *EditName = nullptr;         // "Filter By &Name"
    QLineEdit *EditDescription = nullptr;  // "Filter By &Description"
    QLineEdit *EditKeyWords = nullptr;     // "Filter By &Keyword"
    QComboBox *TypeList = nullptr;         // "Filter By &Type"
    QPushButton *ApplyBtn = nullptr, *CancelFilterBtn = nullptr;

    ImageListFilter Filter() const;
    void CancelFilterClick();

    // The browser's list building, run by both buttons.
    std::function<void()> OnApply;
};
