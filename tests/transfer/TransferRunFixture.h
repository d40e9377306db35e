#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "data/KoraContext.h"
#include "data/TKoraDM.h"
#include "tests/support/TempDatabase.h"
#include "tests/transfer/TransferTestSupport.h"

// What every transfer run test starts from: a fresh database that is also the program's home,
// message boxes answered Ok, a recording view and a clock that does not sleep.
class TransferRunFixture : public ::testing::Test {
protected:
    enum class Link { Tcp, Udp };
    // SetUp takes a free port for the simulated scales on scaleAddress.
    TransferRunFixture(const QString& scaleAddress, Link link)
        : scaleAddress_(scaleAddress), link_(link) {}

    void SetUp() override;
    void TearDown() override;

    // Runs the statements gathered in sql, then opens the data module on the database.
    void open();
    // What the transfers are handed: this test's data module and the program's comms settings.
    KoraContext context() const;
    // NOTSEND of the scale MAKKODU = mak (of the one row `where` selects), as the database has it
    // in the data module's transaction.
    int notSend(int mak);
    int notSendOf(const QString& where);
    QString statusLog() const;

    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
    // The comms folder and the producer flag of the context the transfers are made with.
    QString commsPath;
    bool producer = false;
    QStringList sql;
    quint16 port = 0;
    FastClock clock;
    RecordingView view;

private:
    QString scaleAddress_;
    Link link_;
};
