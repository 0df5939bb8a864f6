/*
 * Checks, from tables of cases, the two texts built from a person's name parts and company: the
 * one used for searching and the one shown in lists.
 */
#include <gtest/gtest.h>

#include "clients/personrules.h"

TEST(PersonRules, SearchNameOfPersonsAndGroups)
{
    struct Case
    {
        const char *name;
        const char *last, *first, *mi, *company;
        bool group;
        const char *expected;
    };
    // Last name, first name and initial are joined by single blanks and not trimmed, so "Smith"
    // alone ends in two blanks. An empty last name switches to the company, even when a first name
    // is there.
    const Case cases[] = {
        {"person", "Smith", "John", "Q", "Acme", false, "Smith John Q"},
        {"empty parts keep their blanks", "Smith", "", "", "", false, "Smith  "},
        {"no last name: the company", "", "John", "", "Acme", false, "Acme"},
        {"no last name, no company", "", "John", "Q", "", false, ""},
        {"group: the company even with a last name", "Smith", "John", "", "Acme", true, "Acme"},
        {"group without a company: the name", "Smith", "John", "", "", true, "Smith John "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PersonSearchName(c.last, c.first, c.mi, c.company, c.group), QString(c.expected));
    }
}

TEST(PersonRules, NameTextShownInLists)
{
    struct Case
    {
        const char *name;
        const char *last, *first, *mi, *company;
        bool reportCompany;
        const char *expected;
    };
    // Unlike the search name, this text drops the blank of an empty part: without an initial it is
    // "Kim Hale", with one blank.
    const Case cases[] = {
        {"full name", "Hale", "Kim", "R", "Hale Inc", false, "Kim R Hale"},
        {"no middle initial", "Hale", "Kim", "", "", false, "Kim Hale"},
        {"no first name: no leading blank", "Hale", "", "", "", false, "Hale"},
        {"company reported", "Hale", "Kim", "R", "Hale Inc", true, "Hale Inc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PersonNameText(c.last, c.first, c.mi, c.company, c.reportCompany), QString(c.expected));
    }
}
