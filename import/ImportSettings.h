#pragma once

#include <QString>
#include <array>

class VarParam;

// The parameters one import run works with, read from VARPARAM when the run begins (after the
// commit that starts it), with the null rules of each column applied.
struct ImportSettings {
    std::array<int, 16> start{};  // START01-START16
    std::array<int, 16> stop{};   // STOP01-STOP16
    bool multiFile = false;       // MULTIFILEMODE = 1
    bool asciiConv = false;       // ASCII_CONV > 0
    int pluRefresh = 0;
    bool pluAutoFromFile = false;  // PLU_AUTO = 1
    int div100 = 0;
    bool workYtl = false;  // WORKYTL not null and 1
    int depKullan = 0;
    int depSabit = 0;
    QString tartiFlag;  // TARTI_FLAG as text, empty when null
    QString adetFlag;   // ADET_FLAG as text, empty when null
    QString adetFlagStr;
    bool rafOmruSabit = false;  // RAF_OMRU_SABIT > 0
    int rafOmru = 0;
    bool daraSabit = false;  // DARA_SABIT > 0
    double dara = 0;
    bool posFlagSabit = false;  // XTPOSFLAGSBT > 0
    int posFlag = 0;
    int mesaj1 = 0;
    int mesaj2 = 0;
    int pluNameFont = 3;  // PLUNAMEFONT, 3 when null
    int tarBarkTipi = 0;  // XTTARBARKTIPI
    int cntPosCode = 0;   // XTCNTPOSCODE
    int wgtPosCode = 0;   // XTWGTPOSCODE
    int futInt1 = 0;
    int futInt2 = 0;
    QString importDosya;

    // Field 14 makes deletion lines only when it is configured.
    bool cancelFieldConfigured() const { return start[13] >= 1 && stop[13] >= 1; }

    static ImportSettings read(const VarParam& p);
};
