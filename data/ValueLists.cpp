/*
 * Supplies the fixed item texts for list controls, each list built once on first call as a
 * function-local static and returned by const reference, so every caller shares one instance for
 * the program's life. A stored column value is a zero-based position in the matching list, so
 * reordering or inserting items changes what existing stored values show. intervalSeconds maps a
 * position in the interval list to seconds through a parallel table. The two 19-item format lists
 * share their first 16 items through a helper and differ only after that.
 */
#include "data/ValueLists.h"

namespace lists {

const QStringList& intervals() {
    // Order must match the seconds table in intervalSeconds: position 3 ("  1 Dakika") is 60
    // seconds there, so an item added or moved here needs the same change in that table and its
    // bound.
    static const QStringList l = {"10 Saniye", "20 Saniye", "30 Saniye",  "  1 Dakika",
                                  "  2 Dakika", "  3 Dakika", "  4 Dakika", "  5 Dakika",
                                  "10 Dakika", "20 Dakika", "30 Dakika"};
    return l;
}

int intervalSeconds(int value) {
    // Eleven entries, one per interval item, in the same order.
    static const int s[] = {10, 20, 30, 60, 120, 180, 240, 300, 600, 1200, 1800};
    // The bound keeps the index inside the array: 0 gives 10, 10 gives 1800, and -1 or 11 gives 0
    // instead of reading past either end.
    return value >= 0 && value <= 10 ? s[value] : 0;
}

const QStringList& dateTypes() {
    static const QStringList l = {"0 - Referans", "1 - Tarih yok", "2 - Paketleme tarihi",
                                  "3 - Son kull. tarihi", "4 - Paket ve son kull.tar"};
    return l;
}

const QStringList& barcodeTypes() {
    static const QStringList l = {"0) Referans",        "1) 13 hane",          "2)   8 hane",
                                  "3) 13 hane (sabit)", "4)   8 hane (sabit)", "5) ITF 2 of 5",
                                  ""};
    return l;
}

const QStringList& aclasFormats() {
    // Each label's number equals its stored position: a stored 5 shows "  5) Q.QQQ (4)".
    static const QStringList l = {"  0) X",         "  1) PPPP (4)",   "  2) PPPPP (5)",
                                  "  3) PPPPPP (6)", "  4) PPPPPPP (7)", "  5) Q.QQQ (4)",
                                  "  6) QQ.QQ (4)",  "  7) QQ.QQQ (5)",  "  8) QQQQ.Q (5)",
                                  "  9) QQQQQ  (5)"};
    return l;
}

const QStringList& ishidaNetFormats() {
    // Labels count from 1, unlike the list above, so stored position 0 shows "  1)…" and the last
    // position, 36, shows "37)…".
    static const QStringList l = {
        "  1) FFCCCCC(C/P)PPPP(C/D) ",     "  2) FFCCCCCCPPPP(C/D) ",
        "  3) FCCCCCC(C/P)PPPP(C/D) ",     "  4) FFCCCCCPPPPP(C/D) ",
        "  5) FCCCCCCPPPPP(C/D) ",         "  6) FFCCCC(C/P)PPPPP(C/D) ",
        "  7) FFCCCCCCWWWW(C/D) ",         "  8) FCCCCCCWWWWW(C/D) ",
        "  9) FCCCCC I I I I I I (C/D) ",  "10) FFCCCCCCPPPP (C/D) ",
        "11) FFCCCCCCWWWW (C/D) ",         "12) FFCCCC(C/P)WWWWW (C/D) ",
        "13) FFMMMCCPPPPP (C/D) ",         "14) FFMMCCCPPPPP (C/D) ",
        "15) FFCCCCC0PPPP (C/D) ",         "16) FFCCCCCWWWWW (C/D) ",
        "17) FFCCCCCPPPPP (C/D) ",         "18) FFCCCCC(C/P)PPPP (C/D) ",
        "19) FFCCCCC(C/P)WWWW (C/D) ",     "20) FCCCCCPPPPPP (C/D) ",
        "21) FFCCCCPPPPPP (C/D) ",         "22) F I I I I IPPPPP (C/D) ",
        "23) FF I I I I I I PPPP (C/D) ",  "24) FCCCCCCPPPPP (C/D) ",
        "25) FFCCCCCCPPPP (C/D) ",         "26) FF I I I I I WWWWW (C/D) ",
        "27) F I I I I I WWWWWW (C/D) ",   "28) FF I I I I I CCCCC (C/D) ",
        "29) F I I I I I I PPPPP (C/D) ",  "30) FF I I I I PPPPPP (C/D) ",
        "31) F I I I I I PPPPPP (C/D) ",   "32) FF I I I PPPPPPP (C/D) ",
        "33) F I I I I PPPPPPP (C/D) ",    "34) F I I I I I PPPPP (C/D) ",
        "35) FF I I I I PPPPPP (C/D) ",    "36) FFCCC PPPPPPP (C/D) ",
        "37)FF I I I PPPPPPP (C/D)"};
    return l;
}

namespace {
// Returns a fresh list by value; it is called only from the two static initializers below, so it
// runs at most once for each.
QStringList ac3000Common() {
    return {"01- FFIIIIIPPPPPc", "02- FFIIIIPPPPPPc", "03- FIIIIIPPPPPPc", "04- FIIIIIIPPPPPc",
            "05- FIIIIIPPPPPPc", "06- FFIIIIPPPPPPc", "07- FIIIIPPPPPPPc", "08- FFIIIIIWWWWWc",
            "09- FFIIIIWWWWWWc", "10- FFIIIIcWWWWWc", "11- FIIIIIIWWWWWc", "12- FIIIIIWWWWWWc",
            "13- FIIIIIcWWWWWc", "14- FFIIIIICCCCCc", "15- FFIIIIICCCCCCc", "16- FFIIIIIcCCCCCc"};
}
}  // namespace

const QStringList& ac3000WeighedFormats() {
    // The static is initialized once, on the first call, even when first calls come from several
    // threads. The result has 19 items: positions 0 to 15 from the shared head, 16 to 18 from
    // here.
    static const QStringList l = ac3000Common() + QStringList{"17- FFIIIIIICCCCCc",
                                                              "18- FIIIIICCCCCCc",
                                                              "19- FIIIIIcCCCCCc"};
    return l;
}

const QStringList& ac3000CountedFormats() {
    // Differs from the weighed list only at positions 16 and 17, where the "FF" and "F" prefixes
    // are swapped; position 18 is the same in both.
    static const QStringList l = ac3000Common() + QStringList{"17- FIIIIIICCCCCc",
                                                              "18- FFIIIIICCCCCCc",
                                                              "19- FIIIIIcCCCCCc"};
    return l;
}

const QStringList& pluRefreshModes() {
    static const QStringList l = {
        "PLU Listesini her seferinde yeniden oluştur",
        "Dosyadaki bilgilerle güncelleme yap ve yeni ürünleri ekle.",
        "İsmi-barkodu-fiatı değişenleri değiştir ve yeni ürünleri ekle."};
    return l;
}

const QStringList& pluNumbering() {
    static const QStringList l = {"1'den başlayarak, otomatik artan PLU no ata",
                                  "PLU nosunu kaynak dosyadan al"};
    return l;
}

const QStringList& priceConversions() {
    static const QStringList l = {"<yok>", "Fiatları 100'e böl",
                                  ". (nokta) yı ondalık ayraç kabul et",
                                  ", (virgül) ü ondalık ayraç kabul et"};
    return l;
}

const QStringList& departmentSources() {
    static const QStringList l = {"Kaynak dosyadan olduğu gibi kullan",
                                  "Tüm ürünlere sabit departman kodu ata",
                                  "Kod karşılığı listesine göre çevir"};
    return l;
}

const QStringList& sendChoices() {
    static const QStringList l = {"Tüm PLU'ları gönder", "Sadece değişen PLU'ları gönder"};
    return l;
}

const QStringList& ishidaFormatModes() {
    static const QStringList l = {"Sabit", "Departmanla ilişkilendir (Departman tablosundan al)"};
    return l;
}

const QStringList& reportAmounts() {
    static const QStringList l = {"Teraziden gelen tutarı kullan",
                                  "PLU fiatı ile satış miktarı kulllanarak hesapla"};
    return l;
}

const QStringList& priceDivisors() {
    // Position n shows a divisor of 10 to the n: 0 is "1 / 1", 3 is "1 / 1000".
    static const QStringList l = {"1 / 1", "1 / 10", "1 / 100", "1 / 1000"};
    return l;
}

}  // namespace lists
