#pragma once

// Commission splits: one row per agent of a policy (PCOMM), an annuity (ACOMM) or a stock or fund
// holding (SCOMM), with the agent's share and the rates by policy year; and the named templates of
// each kind's library (PCOMML, ACOMML, SCOMML), which hold the same columns without the product
// key. Nothing is computed from the rates here: the commission reports read them.
//
//   const CommissionFamily &family = commissionFamily(ProductKind::Annuity);
//   LimitCommissionPercents(DBacomm);                       // every rate 0 to 100
//   CopyColumns(DBacomml, DBacomm, TemplateColumns(DBacomml)); // a template into the split

#include <QString>
#include <QStringList>

#include "products/core/productrules.h"

namespace db {
class DataSet;
}

namespace products {

// What differs between the three kinds of split.
struct CommissionFamily
{
    ProductKind kind;
    int tag;               // the commission list's tag: 1 policy, 2 annuity, 3 stock or fund
    QString splitTable;    // PCOMM, ACOMM, SCOMM
    QString libraryTable;  // PCOMML, ACOMML, SCOMML
    QString listCaption;   // "Policy Commission List", ...
    QString editorCaption; // "Policy Commission Information", ...
};

// The family of a policy, an annuity or a stock; nullptr for a kind that carries no splits.
const CommissionFamily *commissionFamily(ProductKind kind);
// The family of a commission list's tag; nullptr for any other tag.
const CommissionFamily *commissionFamilyOfTag(int tag);

// A new split starts as the agent's whole share.
inline constexpr double NewSplitPercent = 100;
inline constexpr double LowestPercent = 0;
inline constexpr double HighestPercent = 100;

// Every number column of a split or library table but the money one is a percent: the dataset
// refuses a value below 0 or above 100 in each of them when it is set.
void LimitCommissionPercents(db::DataSet &splitOrLibrary);

// The columns a template carries between a split and the library: every column of the library
// table but its name (Description). An agent, the split, the rates, the flags and the paid date
// all belong to a template.
QStringList TemplateColumns(const db::DataSet &library);

// Copies `columns` from the current row of `from` into the row in edit or insert of `to`, value
// for value (a null stays null).
void CopyColumns(db::DataSet &from, db::DataSet &to, const QStringList &columns);

} // namespace products
