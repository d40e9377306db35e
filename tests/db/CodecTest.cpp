/*
 * Checks the cp1254 encoder and decoder: each Turkish letter maps to one fixed byte, all 256 byte
 * values survive a round trip, and characters the code page lacks become '?'.
 */
#include <gtest/gtest.h>

#include "data/Cp1254.h"

TEST(Cp1254, TurkishLettersHaveTheirCodePageBytes) {
    const QString letters = QStringLiteral("ĞÜŞİÖÇğüşıöç");
    EXPECT_EQ(cp1254::encode(letters), QByteArray("\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7"));
    EXPECT_EQ(cp1254::decode(cp1254::encode(letters)), letters);
}

TEST(Cp1254, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(cp1254::encode(cp1254::decode(all)), all);
}

TEST(Cp1254, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(cp1254::encode(QStringLiteral("a\u4E2Db€")), QByteArray("a?b\x80"));
}
