// Every accepting action commits what it posted at once; leaving a window rolls back only what
// that window began.
#include "admin/AdminWork.h"
#include "admin/windows/TFormACBCTan.h"
#include "admin/windows/TFormAveryTan.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"
#include "tests/admin/AdminTestSupport.h"

TEST_F(AdminWindowTest, AcceptedWorkSurvivesTheLossOfTheSession) {
    open();
    newGroup(3);
    newNetworkMachine(0, "10.0.0.1", 5);
    ASSERT_TRUE(form->selectNode(1));
    onModal<NetworkMachineDialog>([](NetworkMachineDialog* d) {
        d->CheckNotWork->setChecked(true);
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    // What a crash or a power cut does to the session's open transaction.
    form->dataModule()->rollback();
    EXPECT_EQ(
        rows("SELECT GRUPKODU, MAKKODU, COALESCE(IP, '-'), COALESCE(NOTWORK, -1) FROM NETPARAM "
             "ORDER BY MAKKODU"),
        (QVector<QVariantList>{{0, 0, "-", -1}, {0, 1, "10.0.0.1", 1}}));
}

TEST_F(AdminWindowTest, LeavingAWindowRollsBackOnlyItsOwnWork) {
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 0, 7)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, ISNO, "
        "HOSTNO) "
        "VALUES (0, 0, 0, 1, 7, '10.0.0.20', 5001, 0, 0)",
    }));
    open();
    newGroup(4);
    // The Avery Berkel dialog posts the row itself; leaving it afterwards must not keep it, and
    // must not touch the group added before.
    ASSERT_TRUE(form->selectNode(1));
    onModal<TFormAveryTan>([](TFormAveryTan* d) {
        d->EdtIP->setText("10.0.0.99");
        d->BtnExit->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(rows("SELECT IP FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"10.0.0.20"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE GRUPKODU = 1"), 1);
    // The same at the level of the unit of work: posted, then left.
    {
        AdminWork work(*form->dataModule());
        DataSet& ds = form->dataModule()->IBTblDefs;
        ASSERT_TRUE(ds.locate({"GRUPKODU", "MAKKODU"}, {0, 1}));
        ds.edit();
        ds.setValue("IP", "10.0.0.98");
        ds.post();
    }
    EXPECT_EQ(rows("SELECT IP FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"10.0.0.20"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM"), 3);
}

TEST_F(AdminWindowTest, AnActionSeesWhatTheScaleProgramCommittedMeanwhile) {
    open();
    newGroup(3);
    newNetworkMachine(0, "10.0.0.1", 5);
    // Another program marks the machine; the admin's update of the same row meets no conflict.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTSEND = 1 WHERE MAKKODU = 1"}));
    ASSERT_TRUE(form->selectNode(1));
    onModal<NetworkMachineDialog>([](NetworkMachineDialog* d) {
        d->EdtTanim->setText("Yeni ad");
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(rows("SELECT DESCRIPTION, NOTSEND FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"Yeni ad", 1}}));
}
