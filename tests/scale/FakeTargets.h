/*
 * Implements SendTargets as a recorder. Each run method appends its family name to calls and
 * returns the answer held in the matching field, so tests can script outcomes and then check order
 * and arguments.
 */
#pragma once

#include <QStringList>
#include <functional>

#include "scale/SendTargets.h"

// Records which families ran, in order, with what; each answers as the test says.
struct FakeTargets : SendTargets {
    QStringList calls;
    NetFields lastFields;
    bool acbc = true, astra = true, aclas = true;
    FileRun serial, avery;
    std::function<void()> duringAstra;
    // -99 until runSerial or runAvery sets them, so a test can tell that a call never came.
    int serialBranch = -99, serialDep = -99, serialPluDep = -99, averyDep = -99;

    bool runAcBc4000(const NetFields& f) override {
        calls << "acbc4000";
        lastFields = f;
        return acbc;
    }
    bool runAstraXT(const NetFields& f) override {
        calls << "astraxt";
        lastFields = f;
        if (duringAstra) duringAstra();
        return astra;
    }
    bool runAClas(const NetFields& f) override {
        calls << "aclas";
        lastFields = f;
        return aclas;
    }
    FileRun runSerial(int b, int d, int pd, bool) override {
        calls << "serial";
        serialBranch = b;
        serialDep = d;
        serialPluDep = pd;
        return serial;
    }
    FileRun runAvery(int dep, bool, bool) override {
        calls << "avery";
        averyDep = dep;
        return avery;
    }
};
