// Machine addresses are stored as the administration program's address field gives them, every
// part three digits ("127.000.000.011"). The transfers read every part as decimal: a leading zero
// never makes it octal (011 would be 9).
#include <gtest/gtest.h>

#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

namespace {

// Template of one PLU row of branch 1: %1 is the number, also used in the name and price, and %2
// the item code; for n = 2 the price is 2.5 and the code '2000002'.
const char* kPlus =
    "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, WEIGHT_MODE, "
    "RECCHANGED) VALUES (1, 1, %1, 'Ürün %1', '%2', %1.5, 0, 1)";

// Row of machine 1 of branch 1 with the address stored exactly as given, so the padded form
// reaches the transfer unchanged; notSend sets the mark the row starts with.
QString machine(int type, const QString& ip, int notSend) {
    return QStringLiteral(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
               "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, 1, %1, '%2', 0, "
               "'Sıfırlı', 0, %3)")
        .arg(type)
        .arg(ip)
        .arg(notSend);
}

class PaddedAstraXT : public TransferRunFixture {
protected:
    PaddedAstraXT() : TransferRunFixture("127.0.0.11", Link::Tcp) {}
};

class PaddedAClas : public TransferRunFixture {
protected:
    PaddedAClas() : TransferRunFixture("127.0.0.12", Link::Udp) {}
};

}  // namespace

TEST_F(PaddedAstraXT, ReachesTheScaleOfTheDecimalAddress) {
    sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"
        << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, "
           "3)"
        << machine(3, "127.000.000.011", 1);
    // Three PLUs, numbers 1 to 3 and item codes 2000001 to 2000003, all three of which the scale
    // must receive.
    for (int n = 1; n <= 3; ++n) sql << QString(kPlus).arg(n).arg(2000000 + n);
    open();
    scalesim::SimAstraXT sim;
    ASSERT_TRUE(sim.start("127.0.0.11", port));
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT t(context(), settings, &view, &clock);
    t.ScalePort = port;
    t.FormShow();
    EXPECT_TRUE(t.RunSend());
    EXPECT_EQ(sim.pluRecords().size(), 3) << statusLog().toStdString();
    // The row starts with NOTSEND 1, so a 0 here shows the run reached the scale at the decimal
    // address.
    EXPECT_EQ(notSend(1), 0);  // marked unsent before, reached now
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('\n').toStdString();
}

TEST_F(PaddedAClas, ReachesTheScaleOfTheDecimalAddress) {
    sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"
        << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, "
           "6)"
        << machine(6, "127.000.000.012", 0);
    // Two PLUs for the UDP family; only a non-empty datagram list is checked, not the record
    // count.
    for (int n = 1; n <= 2; ++n) sql << QString(kPlus).arg(n).arg(2000000 + n);
    open();
    scalesim::SimAClas sim;
    ASSERT_TRUE(sim.start("127.0.0.12", port));
    clock.udpReplyMs = 300;
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAClas t(context(), settings, &view, &clock);
    t.ScalePort = port;
    EXPECT_TRUE(t.RunSend());
    EXPECT_FALSE(sim.datagrams().isEmpty());
    // This row starts unmarked, so 0 means the send did not mark it as failed.
    EXPECT_EQ(notSend(1), 0);
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('\n').toStdString();
}
