/*
 * Pins down a stack of numbered accounts in three kinds: its built-in content, how accounts are
 * added and looked up, how setting lines change it and which text is shown for an account number.
 * The first three tests each work on a stack of their own. The last uses the shared stack and the
 * shared display mode, so it resets the one before and after and puts the other back to 0.
 */
#include "records/AccountStack.h"

#include <gtest/gtest.h>

using namespace records;

TEST(AccountStack, BuiltInAccounts)
{
    TDIKontoStack s;
    EXPECT_EQ(s.Count(), 25 + 50 + 100);
    // The strict comparison shows that the numbers ascend without duplicates.
    for (int i = 1; i < s.Count(); ++i)
        EXPECT_LT(s.Items(i - 1).Number, s.Items(i).Number);

    int i = -1;
    ASSERT_TRUE(s.Find(3, i, akMoney, false));
    // Names count from 1 and numbers from 0, so number 3 is the fourth money account; in the same
    // way expense account 216 is 216 - 200 + 1 = 17.
    EXPECT_EQ(s.Items(i).Name, "Vordef. Bar 4");
    EXPECT_EQ(s.Items(i).Description, "Geld-Konto 4");
    EXPECT_EQ(s.Items(i).AccountNumbers[0], "1000");
    ASSERT_TRUE(s.Find(11, i, akMoney, false));
    EXPECT_EQ(s.Items(i).Name, "Geld-Konto 10");
    EXPECT_FALSE(s.Items(i).Active); // only the first nine
    ASSERT_TRUE(s.Find(10, i, akMoney, false));
    EXPECT_TRUE(s.Items(i).Active);
    EXPECT_EQ(s.Items(i).AccountNumbers[0], "1200");

    ASSERT_TRUE(s.Find(103, i, akIncome, false));
    EXPECT_EQ(s.Items(i).Name, "Zinsertr\xE4ge");
    EXPECT_EQ(s.Items(i).AccountNumbers[2], "2650");
    EXPECT_EQ(s.Items(i).TaxKind, tkNone);
    EXPECT_TRUE(s.Items(i).Active);
    ASSERT_TRUE(s.Find(104, i, akIncome, false));
    EXPECT_FALSE(s.Items(i).Active);

    ASSERT_TRUE(s.Find(216, i, akExpense, false));
    EXPECT_EQ(s.Items(i).Name, "zins\xE4hnl. Aufwendungen");
    EXPECT_EQ(s.Items(i).Description, "Ausgabe-Konto 17");
    ASSERT_TRUE(s.Find(217, i, akExpense, false));
    EXPECT_EQ(s.Items(i).Name, "Ausgabe 18");
    EXPECT_FALSE(s.Items(i).Active);
    EXPECT_EQ(s.DefaultOfKind(akExpense)->Number, 200);
}

TEST(AccountStack, AddAndFind)
{
    TDIKontoStack s;
    TKontoStack k;
    k.Number = 100;
    // Number 100 already belongs to a built-in account, while 50 is free.
    EXPECT_FALSE(s.Add(k, akIncome));
    k.Number = 50;
    k.Name = "a;b;c";
    EXPECT_TRUE(s.Add(k, akExpense));
    int i = -1;
    ASSERT_TRUE(s.Find(50, i, akMoney, false));
    // Semicolons separate the fields of a setting line, so a name loses them.
    EXPECT_EQ(s.Items(i).Name, "abc");
    EXPECT_EQ(s.Items(i).Kind, akExpense);
    // With the kind checked, the kind's default account stands in.
    ASSERT_TRUE(s.Find(50, i, akMoney, true));
    EXPECT_EQ(s.Items(i).Number, 0);
    ASSERT_TRUE(s.Find(150, i, akIncome, true));
    EXPECT_EQ(s.Items(i).Number, 100);
    EXPECT_FALSE(s.Find(150, i, akIncome, false));
    // A failed search leaves -1, not the index of the hit before.
    EXPECT_EQ(i, -1);
}

TEST(AccountStack, LinesOfTheSettingRenameAccounts)
{
    TDIKontoStack s;
    // 84001 comes out as 8400, 0 and x as empty texts, and the unknown number 999 adds nothing, so
    // the count stays 175.
    s.LoadFromLines(
        {"100;Neuer Name;1;84001;0;x;7;1;6", "999;Unbekannt;1;1;1;1;1;1;1", "201;Kurz"});
    int i = -1;
    ASSERT_TRUE(s.Find(100, i, akIncome, false));
    const TKontoStack &k = s.Items(i);
    EXPECT_EQ(k.Name, "Neuer Name");
    EXPECT_EQ(k.AccountNumbers[0], "8400");
    EXPECT_EQ(k.AccountNumbers[1], "");
    EXPECT_EQ(k.AccountNumbers[2], "");
    EXPECT_EQ(k.TaxKind, 0); // 7 is no tax kind
    EXPECT_EQ(k.Option, 1);
    EXPECT_EQ(k.Flags, 6);
    EXPECT_FALSE(s.Find(999, i, akIncome, false));
    ASSERT_TRUE(s.Find(201, i, akExpense, false));
    EXPECT_EQ(s.Items(i).Name, "Kurz");
    EXPECT_FALSE(s.Items(i).Active);
    EXPECT_EQ(s.Items(i).AccountNumbers[2], "");
    EXPECT_EQ(s.Count(), 175);
}

TEST(AccountStack, DisplayTexts)
{
    DIKontoStack().Reset();
    // No income account 150 exists, so the name comes from the kind's default account, as it does
    // for x among the money accounts.
    EXPECT_EQ(KontoDisplayText("150", akIncome, false), "Erl\xF6se steuerpflichtig");
    EXPECT_EQ(KontoDisplayText("10000", akIncome, false), "Konto-Ausgleich");
    EXPECT_EQ(KontoDisplayText("201", akExpense, false), "Innergemeinschaftlich");
    EXPECT_EQ(KontoDisplayText("x", akMoney, false), "Geld-Konto 1");
    EXPECT_EQ(KontoDisplayText("201", akExpense, true), "");

    SetKontoDisplayMode(1);
    EXPECT_EQ(KontoDisplayText("200", akExpense, false), "3400 3300 3582");
    EXPECT_EQ(KontoDisplayText("201", akExpense, false), "3435");
    EXPECT_EQ(KontoDisplayText("3", akMoney, false), "1000");
    EXPECT_EQ(KontoDisplayText("10000", akMoney, false), "-");
    SetKontoDisplayMode(2);
    EXPECT_EQ(KontoDisplayText("150", akIncome, false), "100");
    SetKontoDisplayMode(0);

    DIKontoStack().Clear();
    // An empty stack has no default account to fall back on.
    EXPECT_EQ(KontoDisplayText("100", akIncome, false), "Unbekannt");
    DIKontoStack().Reset();
}
