// The main window of the administration program driven through its buttons and dialogs; the
// database is read afterwards through a connection of its own (committed rows only).
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "admin/windows/TFormAbout.h"
#include "data/AppSettings.h"
#include "tests/admin/AdminTestSupport.h"

// On an empty NETPARAM the tree has no nodes and SelectedGrup is -1, so the add, focus and delete
// buttons have no group or machine to act on. The delete question is the only text recorded in
// shown.
TEST_F(AdminWindowTest, EmptyTableGivesAnEmptyTreeAndCommandsThatDoNothing) {
    open();
    EXPECT_EQ(form->windowTitle(), "Tarvik Terazi yönetim programi");
    EXPECT_EQ(form->TerGrupTV->topLevelItemCount(), 0);
    EXPECT_EQ(form->SelectedGrup, -1);
    // With no serial-link machine the path is the MX100 folder. The next test shows a type 4 row
    // switching it to the program folder.
    EXPECT_EQ(form->context().MX100_Path, app::mx100Folder());  // no serial-link machine
    form->AddMakBtn->click();
    form->FocusBtn->click();  // no dialog may open: onModal was not armed
    form->DelBtn->click();
    EXPECT_EQ(shown, QStringList{"Silmek istediğinizden emin misiniz ?"});
    // None of the three clicks wrote a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM"), 0);
}

// Rows with MAKKODU 0 are groups and the others are machines of that group. The data covers types
// 3, 4, 6 and 7, plus a type 9 machine that must be skipped.
TEST_F(AdminWindowTest, StartUpBuildsEveryKindOfNodeAndSelectsTheLastGroup) {
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 1, 0, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, TIMEOUT, "
        "DESCRIPTION, NOTWORK) VALUES (2, 1, 0, 1, 3, '192.168.001.010', 5, 'Kasap', 0)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, TIMEOUT, "
        "DESCRIPTION, NOTWORK) VALUES (2, 1, 0, 2, 3, '10.0.0.2', 7, 'Yirmibes karakterlik tanm', "
        "1)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 1, 0, 4)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT) "
        "VALUES (0, 0, 1, 1, 4, '9600 ,N,8,1', 0)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 2, 0, 6)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, TIMEOUT) "
        "VALUES (0, 0, 2, 1, 6, '10.0.0.9', 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 3, 0, 7)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, ISNO, "
        "HOSTNO) "
        "VALUES (0, 0, 3, 1, 7, '10.0.0.20', 5001, 0, 2)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, ISNO, "
        "SLAVENO) "
        "VALUES (0, 0, 3, 2, 7, '10.0.0.21', 5001, 1, 5)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) "
        "VALUES (0, 0, 3, 3, 9, 'x')",
    }));
    open();
    EXPECT_EQ(form->context().MX100_Path,
              app::DBPath());  // a serial-link machine: the program folder
    // Four groups with GRUPKODU 0 to 3; the type 9 row sits inside group 3 and adds no group.
    ASSERT_EQ(form->TerGrupTV->topLevelItemCount(), 4);
    // Shown numbers are one more than stored: GRUPKODU 0 shows as 1., MAKTIPI 3 as [4- and DEPKODU
    // 1 as Dep.:2, while SUBENO is shown as stored. Descriptions are padded to the 25 characters
    // of the second one. NOTWORK 1 appends DEVRE DIŞI. Type 4 shows PORT 0 as COM 1 followed by
    // the IP column's line settings. Type 7 shows HOSTNO 2 as Host 3 but SLAVENO 5 as Slave 5.
    const QStringList expected = {
        "1. Terazi Grubu : [4- Ishida Astra XT] [Şube No : 2 - Dep.:2]",
        "1. Kasap                     : [ 192.168.001.010 : 5]",
        "2. Yirmibes karakterlik tanm : [ 10.0.0.2 : 7]    DEVRE DIŞI !  ",
        "2. Terazi Grubu : [5- Ishida Ac3000] [Şube No : 0 - Dep.:1]",
        "1. Terazi : [ COM 1 : 9600 ,N,8,1] ",
        "3. Terazi Grubu : [7- AClas LS2] [Şube No : 0 - Dep.:1]",
        "1. Terazi : [ 10.0.0.9 : 3]",
        "4. Terazi Grubu : [8- Avery Berkel] [Şube No : 0 - Dep.:1]",
        "1. Terazi : [ Host 3 ] [10.0.0.20 : 5001 ] ",
        "2. Terazi : [ Slave 5 ] [10.0.0.21 : 5001 ] ",
    };
    QStringList texts;
    // Node keys are the group code times 1000 plus the machine code: 0 is group 0, 2 its second
    // machine, and 3002 the second machine of group 3.
    for (int key : {0, 1, 2, 1000, 1001, 2000, 2001, 3000, 3001, 3002}) texts << nodeText(key);
    EXPECT_EQ(texts, expected);
    // Group 3 holds three rows but gets two child nodes.
    EXPECT_EQ(form->TerGrupTV->topLevelItem(3)->childCount(), 2);  // type 9 gets no node
    // The last group stays selected and is the current group.
    EXPECT_EQ(form->TerGrupTV->currentItem(), form->nodeOf(3000));
    // After loading, the last group built (key 3000) is current and SelectedGrup follows it.
    EXPECT_EQ(form->SelectedGrup, 3);
    EXPECT_TRUE(form->AddMakBtn->isEnabled());
    // Selecting a machine node disables adding machines but leaves SelectedGrup at its group.
    // Selecting group node 0 enables the button again and moves SelectedGrup.
    ASSERT_TRUE(form->selectNode(1001));
    EXPECT_FALSE(form->AddMakBtn->isEnabled());
    EXPECT_EQ(form->SelectedGrup, 3);
    ASSERT_TRUE(form->selectNode(0));
    EXPECT_TRUE(form->AddMakBtn->isEnabled());
    EXPECT_EQ(form->SelectedGrup, 0);
}

// Group and machine codes are the greatest existing code plus one, so a freed number comes back
// only if it was the greatest.
TEST_F(AdminWindowTest, NumbersGroupsAndMachinesAndReusesOnlyTheGreatest) {
    open();
    // The argument of newGroup is stored as MAKTIPI. The first group gets GRUPKODU 0 and the next
    // gets 1.
    newGroup(3);
    newGroup(1);
    EXPECT_EQ(rows("SELECT GRUPKODU, MAKTIPI FROM NETPARAM WHERE MAKKODU = 0 ORDER BY GRUPKODU"),
              (QVector<QVariantList>{{0, 3}, {1, 1}}));
    // MAKTIPI 1 is shown as 2-.
    EXPECT_EQ(nodeText(1000), "2. Terazi Grubu : [2- Ishida Bc4000] [Şube No : 0 - Dep.:1]");
    for (int i = 1; i <= 3; ++i) newNetworkMachine(0, QString("10.0.0.%1").arg(i), 5);
    // The three machines of group 0 get MAKKODU 1, 2 and 3.
    EXPECT_EQ(count("SELECT MAX(MAKKODU) FROM NETPARAM WHERE GRUPKODU = 0"), 3);
    // Deleting the greatest frees its number; deleting a lower one leaves a gap.
    ASSERT_TRUE(form->selectNode(3));
    form->DelBtn->click();
    // The new machine takes code 3 again, since 3 was the greatest when it was freed.
    newNetworkMachine(0, "10.0.0.4", 5);
    // The IP is stored with every part padded to three digits.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE GRUPKODU = 0 AND MAKKODU = 3 AND "
                    "IP = '010.000.000.004'"),
              1);
    // Machine 2 is deleted while 3 still exists, so the gap stays and the next machine gets 4, the
    // maximum plus one.
    ASSERT_TRUE(form->selectNode(2));
    form->DelBtn->click();
    newNetworkMachine(0, "10.0.0.5", 5);
    EXPECT_EQ(rows("SELECT MAKKODU FROM NETPARAM WHERE GRUPKODU = 0 ORDER BY MAKKODU"),
              (QVector<QVariantList>{{0}, {1}, {3}, {4}}));
    EXPECT_NE(form->nodeOf(4), nullptr);
    EXPECT_EQ(form->nodeOf(2), nullptr);
    // A machine row repeats its group's branch, department and type, with the type's port.
    EXPECT_EQ(rows("SELECT SUBENO, DEPKODU, MAKTIPI, PORT, NOTSEND FROM NETPARAM "
                   "WHERE GRUPKODU = 0 AND MAKKODU = 4"),
              (QVector<QVariantList>{{0, 0, 3, 50021, 0}}));
    // The group added last is deleted; its number comes back.
    ASSERT_TRUE(form->selectNode(1000));
    form->DelBtn->click();
    newGroup(0);
    // Group 1 was the greatest, so the group made by newGroup(0) takes code 1 again; its MAKTIPI
    // reads 0.
    EXPECT_EQ(count("SELECT MAKTIPI FROM NETPARAM WHERE GRUPKODU = 1"), 0);
}

TEST_F(AdminWindowTest, AGroupIsDeletedOnlyWithoutMachines) {
    open();
    newGroup(3);
    newNetworkMachine(0, "10.0.0.1", 5);
    newGroup(6);
    ASSERT_TRUE(form->selectNode(0));
    // SelectedGrup is forced to a wrong value to show that delete works on the current node. After
    // the click it is set back to 0, the group of that node.
    form->SelectedGrup = 1;
    shown.clear();
    form->DelBtn->click();
    // The question comes first and the refusal after it, so the machine check runs only once the
    // user has agreed.
    EXPECT_EQ(shown, (QStringList{"Silmek istediğinizden emin misiniz ?",
                                  "Önce altındaki makinaları silmelisiniz !"}));
    EXPECT_EQ(form->SelectedGrup, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE GRUPKODU = 0"), 2);
    EXPECT_NE(form->nodeOf(0), nullptr);
    // Anything but OK keeps the row.
    confirm = false;
    ASSERT_TRUE(form->selectNode(1));
    form->DelBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE GRUPKODU = 0"), 2);
    confirm = true;
    // Machine 1 is still the current node, so this click deletes it and leaves group 0 empty and
    // deletable.
    form->DelBtn->click();
    ASSERT_TRUE(form->selectNode(0));
    form->DelBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE GRUPKODU = 0"), 0);
    EXPECT_EQ(form->nodeOf(0), nullptr);
    // Only group 1 is left.
    ASSERT_EQ(form->TerGrupTV->topLevelItemCount(), 1);
}

TEST_F(AdminWindowTest, MenusToolBarStatusBarAndAbout) {
    open();
    QStringList menus;
    // Each top-level menu is listed as its title followed by its entries, with separators written
    // as -.
    for (QAction* m : form->menuBar()->actions()) {
        QStringList entries;
        for (QAction* a : m->menu()->actions()) entries << (a->isSeparator() ? "-" : a->text());
        menus << m->text() + ": " + entries.join(", ");
    }
    // Only the commands whose windows exist: no dead entries.
    EXPECT_EQ(menus, (QStringList{"&Parametreler: Sistem parametreleri, -, Import parametreleri, "
                                  "Export parametreleri, Rapor parametreleri, -, Sube tanimlari, "
                                  "-, Veri tabani temizle, -, Versiyon yenileme",
                                  "P&rogram: Program hakkinda, -, Çikis"}));
    // The tool bar is found by its object name. It holds Terazi parametreleri, which neither menu
    // lists.
    auto* bar = form->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    QStringList tools;
    for (QAction* a : bar->actions()) tools << a->text();
    EXPECT_EQ(tools, (QStringList{"Sistem parametreleri", "Import parametreleri",
                                  "Terazi parametreleri", "Sube tanimlari", "Program hakkinda"}));
    // The first status panel has a fixed width of 280. The second carries the package name and
    // version.
    EXPECT_EQ(form->StatusPanel0->width(), 280);
    EXPECT_TRUE(form->StatusPanel1->text().contains("Terazi yönetim paketi"));
    EXPECT_TRUE(form->StatusPanel1->text().contains("Vers.14.2"));
    bool seen = false;
    // The About window runs modally, so the handler must be armed before the action fires; it
    // checks the texts and closes the window with BtnTamam.
    onModal<TFormAbout>([&](TFormAbout* d) {
        seen = d->windowTitle() == "Program hakkında" && d->BtnTamam->text() == "&Tamam";
        QStringList lines;
        for (QLabel* l : d->findChildren<QLabel*>()) lines << l->text();
        seen = seen && lines.contains("Ishida Ac4000/Bc4000 , Ac3000/Bc3000") &&
               lines.contains("Astra Pole ve XT terazileri için kontrol programı");
        d->BtnTamam->click();
    });
    form->action("AAbout")->trigger();
    EXPECT_TRUE(seen);
}

// The main window is wide enough for its whole tool bar, and every window it opens shows all its
// controls at the size it opens with.
TEST_F(AdminWindowTest, WindowsOpenAtASizeThatShowsTheirControls) {
    // One VARPARAM row and one type 3 group give the windows something to show. The group also
    // lets AddMakBtn open its dialog once node 0 is selected.
    ASSERT_TRUE(db.exec({"INSERT INTO VARPARAM (MULTIFILEMODE) VALUES (0)",
                         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
                         "VALUES (0, 0, 0, 0, 3)"}));
    open();
    form->show();
    // Geometry is final only once the window is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* bar = form->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString();
        // Each tool button must lie wholly inside the bar's rectangle, so that none is clipped.
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << a->text().toStdString();
    }
    // Qt shows this extension button when some actions do not fit; it must be absent or hidden.
    auto* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!extension || !extension->isVisible());

    QStringList small;
    int opened = 0;
    // check arms a handler for the next modal dialog. The handler counts the dialog, records it if
    // it opened smaller than its minimumSizeHint, and rejects it so the trigger returns.
    auto check = [&](const QString& what) {
        onModal<QDialog>([&, what](QDialog* d) {
            ++opened;
            const QSize need = d->minimumSizeHint();
            if (d->width() < need.width() || d->height() < need.height())
                small << QString("%1 (%2): %3x%4 < %5x%6")
                             .arg(what, d->metaObject()->className())
                             .arg(d->width())
                             .arg(d->height())
                             .arg(need.width())
                             .arg(need.height());
            d->reject();
        });
    };
    // Nine actions plus the two add buttons make the 11 dialogs counted below. An action that
    // opened no dialog would lower the count.
    for (const char* name : {"ASisPar", "AOnlinePar", "AImportPar", "AExportPar", "ARaporPar",
                             "ASubeTan", "ADataDel", "AUpdVers", "AAbout"}) {
        check(name);
        form->action(name)->trigger();
    }
    check("AddGrupBtn");
    form->AddGrupBtn->click();
    // AddMakBtn acts only on a group node, so node 0 is selected first.
    ASSERT_TRUE(form->selectNode(0));
    check("AddMakBtn");
    form->AddMakBtn->click();
    EXPECT_EQ(opened, 11);
    EXPECT_TRUE(small.isEmpty()) << small.join("\n").toStdString();
}

namespace {

// Starts the built administration program with `home` as its home folder and no display.
void startAdminProgram(QProcess& p, const QString& home) {
    // The child takes this process's environment with the home folder and the offscreen Qt
    // platform added, so it runs without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // The binary is taken from the folder named in TARVIK_BIN.
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikAdmin");
}

}  // namespace

// An empty temporary folder holds no database. The program must print its message on standard
// error and end with exit code 1 within 60 seconds.
TEST(AdminProgram, HeadlessStartWithoutDatabaseShowsTheMessageAndFails) {
    QTemporaryDir home;
    QProcess p;
    startAdminProgram(p, home.path());
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("MSG: " + home.path() +
                             "/Olvado.GDB adlı program bilgi dosyası bulunamadı ! "))
        << err.toStdString();
}

TEST(AdminProgram, EndsOnSigterm) {
    TempDatabase db;
    ASSERT_TRUE(db.ok());
    QProcess p;
    startAdminProgram(p, db.dir());
    ASSERT_TRUE(p.waitForStarted());
    // Running with its database open; it must not end by itself.
    EXPECT_FALSE(p.waitForFinished(3000));
    // QProcess::terminate sends SIGTERM on Unix. The program must then end normally with code 0;
    // if it does not, its standard error is printed.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000)) << "SIGTERM did not end the program";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
