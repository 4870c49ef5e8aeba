/*
 * Checks zero padding and the search for the first unused numbered name, with a set of names
 * answering whether a file exists.
 */
#include "document/FileNaming.h"

#include <gtest/gtest.h>

#include <set>

TEST(ZeroPad, PadsToTheWidthWithAtMostSixZeros)
{
    EXPECT_EQ(ZeroPad(7, 2), "07");
    EXPECT_EQ(ZeroPad(42, 2), "42");
    EXPECT_EQ(ZeroPad(100, 2), "100");
    // Width 10 would need nine zeros; the cap of six gives seven characters.
    EXPECT_EQ(ZeroPad(5, 10), "0000005");
    EXPECT_EQ(ZeroPad(0, 0), "0");
}

TEST(NumberedSaveName, FirstFreeNumber)
{
    std::set<std::string> files;
    const auto exists = [&files](const std::string& name) { return files.count(name) > 0; };
    EXPECT_EQ(NumberedSaveName("cat.bmp", exists), "cat01.txt");
    files.insert("art01.txt");
    files.insert("art02.txt");
    EXPECT_EQ(NumberedSaveName("art.txt", exists), "art03.txt");
    for (int k = 1; k <= 99; ++k) {
        files.insert("art" + ZeroPad(k, 2) + ".txt");
    }
    // With 01 to 99 taken, the number grows to three digits.
    EXPECT_EQ(NumberedSaveName("art.txt", exists), "art100.txt");
}
