/*
 * Fills the test databases with one person's products and dated balances, so that the figures and
 * the window can be checked against sums worked out by hand. The constructor writes everything
 * through three small row builders, which stay public so that a test can add rows before it reads.
 * Products are tied to the person by client, dependent and sequence number, while sub-accounts are
 * tied to their contract by its number. Several rows are near misses that a lookup with too loose
 * or too strict a condition would count wrongly, so changing one balance shifts expected sums in
 * both test files.
 */
#pragma once

// The holdings of one person that the year to date tests read: two funds, a variable annuity with
// two sub-accounts, a fixed annuity, a variable life policy, and their balance history.

#include <QDate>
#include <QList>

#include "reportcenter/tests/rctesting.h"

namespace rctest {

struct Holdings : rctest::Databases
{
    Holdings()
    {
        addPerson(10, 0, "Reed Ann", {{"FirstName", "Ann"}, {"MI", "Q"}, {"LastName", "Reed"}, {"Address1", "1 Main St"},
                                      {"Address2", "Suite 4"}, {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"},
                                      {"PlusFour", "1234"}, {"AgentName", "Sam Agent"}});
        // The units of a fund are the sum of its deposits, the negative one included: 10.5 + 2.25
        // - 1.125 = 11.625.
        stock(1, "F-100", "Atlas Funds", "Atlas Growth", "1500.25", {"10.5", "2.25", "-1.125"});
        stock(2, "F-200", "Birch Capital", "Birch Income", "800", {});
        // Another person's fund with the same sequence number never counts.
        addPerson(11, 0, "Other Person");
        addRow(ctx.dbPELK, "STOCK", {{"ClientID", 11}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "F-100"}});

        // CurrentSV is 1 on purpose beside sub-accounts of 1000 and 250.50: the contract has to
        // come out at 1250.50, not at its own figure.
        addRow(ctx.dbPELK, "VANN", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "VA-1"},
                                    {"Company", "Cedar Life"}, {"ProductType", "Cedar Flex"}, {"CurrentSV", "1"}});
        // This sub-account has the later date but stands first. The contract's date is expected
        // from the second one, May 31, so it is not simply the latest date.
        subAccount("VANNSA", "VA-1", "CUSIPA", "100.5", "1000", QDate(2025, 6, 30));
        subAccount("VANNSA", "VA-1", "CUSIPB", "20.25", "250.50", QDate(2025, 5, 31));
        addRow(ctx.dbPELK, "ANNUITY", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 4}, {"Number", "FA-9"},
                                       {"Company", "Dune Annuity"}, {"ProductType", "Dune Fixed 5"},
                                       {"CurrentValue", "5000"}, {"AsOf", QDate(2025, 12, 31)}});
        addRow(ctx.dbPELK, "VLIFE", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 2}, {"Number", "VL-7"},
                                     {"Company", "Elm Mutual"}, {"ProductType", "Elm VUL"}});

        // Fund 1: two rows in March 2025 (the 28th counts), December 2024, a row of the fund under
        // another account number, and rows of 2025's last month.
        history(3, 10, 1, "F-100", "FUND1", 2025, 3, 10, "900");
        history(3, 10, 1, "F-100", "FUND1", 2025, 3, 28, "950.50");
        history(3, 10, 1, "F-100", "FUND1", 2025, 2, 27, "880");
        history(3, 10, 1, "F-100", "FUND1", 2024, 12, 31, "700");
        history(3, 10, 1, "F-100", "FUND1", 2024, 11, 30, "650");
        // Counts where the fund is found by its key: February is 880 + 5 = 885. It drops out where
        // the account number must match too, leaving 880 as the previous month.
        history(3, 10, 1, "F-OLD", "FUND1B", 2025, 2, 28, "5");
        history(3, 10, 1, "F-100", "FUND1", 2025, 12, 15, "1200");
        // Fund 2.
        history(3, 10, 2, "F-200", "FUND2", 2025, 3, 31, "400");
        // The last row of a year stands for the year's end even in June: 2024 closes with 700 +
        // 300 = 1000.
        history(3, 10, 2, "F-200", "FUND2", 2024, 6, 30, "300");
        // The variable annuity: month-end rows found by the contract number whatever their kind.
        history(4, 10, 1, "VA-1", "CUSIPA", 2025, 3, 15, "600");
        history(4, 10, 1, "VA-1", "CUSIPA", 2025, 3, 29, "610");
        history(4, 10, 1, "VA-1", "CUSIPB", 2025, 3, 20, "200");
        // A different kind and person, but the same contract number. March by contract number is
        // 610 + 200 + 5 = 815, while the year end by kind and person is 610 + 200 = 810.
        history(9, 99, 9, "VA-1", "CUSIPC", 2025, 3, 1, "5");
        history(4, 10, 1, "VA-1", "CUSIPA", 2025, 2, 28, "590");
        history(4, 10, 1, "VA-1", "CUSIPA", 2024, 12, 31, "500");
        history(4, 10, 1, "VA-1", "CUSIPB", 2024, 11, 30, "150");
    }

    // Each share count becomes one deposit, on successive days from January 1, 2024, so a list
    // longer than 31 would run into invalid dates. An empty list gives a fund with no units.
    void stock(int seq, const char *number, const char *company, const char *type, const char *value,
               const QList<const char *> &shares)
    {
        addRow(ctx.dbPELK, "STOCK", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", seq}, {"Number", number},
                                     {"Company", company}, {"ProductType", type}, {"CurrentValue", value},
                                     {"AsOf", QDate(2025, 3, 31)}});
        int day = 1;
        for (const char *s : shares)
            addRow(ctx.dbPELK, "SDEPOSIT", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", seq},
                                            {"DepositDate", QDate(2024, 1, day++)}, {"Shares", QString::fromLatin1(s).toDouble()}});
    }
    void subAccount(const char *table, const char *number, const char *cusip, const char *units, const char *value,
                    const QDate &asOf)
    {
        addRow(ctx.dbPELK, table, {{"Number", number}, {"CUSIP", cusip}, {"FundCode", "X"}, {"UnitBalance", QString::fromLatin1(units).toDouble()},
                                   {"CurrentValue", value}, {"AsOf", asOf}});
    }
    void history(int fileType, int client, int seq, const char *number, const char *cusip, int y, int m, int d,
                 const char *balance)
    {
        addRow(ctx.dbPELK, "PRBALHST", {{"FileType", fileType}, {"ClientID", client}, {"DependentID", 0}, {"SequenceNo", seq},
                                        {"Number", number}, {"CUSIP", cusip}, {"FundCode", "X"}, {"YearNo", y},
                                        {"MonthNo", m}, {"DayNo", d}, {"Balance", balance}});
    }
};

} // namespace rctest
