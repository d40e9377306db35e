/*
 * Drives the scale program's main window through its named actions against a temporary database:
 * the PLU list and editor, the message, log and date-button views. It then checks what each step
 * stores, shows or sends. Each test inserts its rows first and then builds the window with
 * window(), which records it in last_ so that dm() and value() read through that window's own
 * connection. Message boxes are answered by a script installed in SetUp; it returns the fixture's
 * answer field and records the buttons of the box shown last, so a test steers a question by
 * setting answer before the action. A few tests call PluListModel, PluEditorCore and TLogView
 * directly, and one talks to an Astra XT simulator on loopback.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "data/AppSettings.h"
#include "data/Cp1254.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "scale/PluEditorCore.h"
#include "scale/PluListModel.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TLogView.h"
#include "scale/windows/TMesajView.h"
#include "scale/windows/TPluEditView.h"
#include "scale/windows/TPluListView.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AstraXTRecords.h"
#include "ui/Messages.h"

namespace {

// A program folder with a database; the main window is made by each test after its rows.
class PluViewsTest : public ::testing::Test {
protected:
    // The VARPARAM row supplies the structure codes the editor falls back on: XTCNTPOSCODE 7 and
    // FUT_INT1 3 for a counted sale and FUT_INT2 4 for a weighed one, as the sale-type tests
    // check. WORKYTL 0 selects the TL price format of the list.
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // Set before any window is made, so the window built later finds this folder's database
        // and uses it as its comms folder (the log view test checks MX100_Path against it).
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        ASSERT_TRUE(
            db.exec({"INSERT INTO VARPARAM (XTCNTPOSCODE, XTWGTPOSCODE, FUT_INT1, FUT_INT2, "
                     "WORKYTL) VALUES (7, 2, 3, 4, 0)"}));
        answer = msg::Answer::Yes;
        msg::clearShown();
        // Ok-only boxes always get Ok. OkCancel boxes get Ok when answer is Yes and Cancel
        // otherwise. Any other box, such as the YesCancel questions, gets answer itself. Example:
        // with answer Cancel, the YesCancel question on leaving the editor returns Cancel and the
        // edit is dropped.
        msg::setScript([this](const QString&, msg::Buttons b) {
            lastButtons = b;
            if (b == msg::Buttons::Ok) return msg::Answer::Ok;
            if (b == msg::Buttons::OkCancel)
                return answer == msg::Answer::Yes ? msg::Answer::Ok : msg::Answer::Cancel;
            return answer;
        });
    }
    // Removes the script so no later test's boxes are answered by a lambda that holds this
    // fixture's this pointer.
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    // PLU rows: branch, department, number, name, weight mode, RECCHANGED.
    void plu(int sube, int dep, int no, const QString& name, int mode = 0, int rec = 0,
             const QString& extra = QString()) {
        // Each arg() fills the lowest placeholder still left, so the sixth fills %6 (an extra
        // column name), the seventh fills %7 (RECCHANGED) and the eighth fills %8 (its value).
        // extra is "COLUMN=value": "SALESMES2=0" adds ", SALESMES2" to the columns and ", 0" to
        // the values. Every row gets PRICE 12.5, ITEMKOD '869', FUTPLU_INT1 1 and TARIHTIPI 1.
        ASSERT_TRUE(
            db.exec({QString("INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, "
                             "WEIGHT_MODE, RECCHANGED, PRICE, ITEMKOD, FUTPLU_INT1, "
                             "SALESMES1, POSCODE, BARTYPE, TARIHTIPI%6) VALUES (%1, %2, %3, "
                             "'%4', %5, %7, 12.5, '869', 1, 0, 1, 1, 1%8)")
                         .arg(sube)
                         .arg(dep)
                         .arg(no)
                         .arg(name)
                         .arg(mode)
                         .arg(extra.isEmpty() ? QString() : ", " + extra.section('=', 0, 0))
                         .arg(rec)
                         .arg(extra.isEmpty() ? QString() : ", " + extra.section('=', 1))}));
    }
    // Made after the test's rows so it loads them. failed() is only expected, not asserted, so a
    // broken window still reports its message and the test goes on. last_ is a QPointer and
    // becomes null once the window is destroyed.
    std::unique_ptr<TFrmScaleMain> window() {
        auto w = std::make_unique<TFrmScaleMain>();
        EXPECT_FALSE(w->failed()) << w->failureMessage().toStdString();
        w->FormShow();
        last_ = w.get();
        return w;
    }
    // The data module of the window made last.
    TKoraDM& dm() const { return *last_->context().KoraDM; }
    // A value of a row through the window's own transaction.
    QVariant value(const QString& sql) {
        // Goes through the window's transParamConnection, so it reads what that window's data
        // module reads. Gives a null QVariant when the query returns no row.
        QSqlQuery q(QSqlDatabase::database(dm().transParamConnection()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Actions are looked up by object name; ActionsKeysAndCaptions checks that the main ones
    // exist.
    void trigger(TFrmScaleMain& w, const char* name) {
        w.action(QString::fromLatin1(name))->trigger();
    }
    void triggerEdit(TFrmScaleMain& w, const char* name) {
        w.pluEdit()->action(QString::fromLatin1(name))->trigger();
    }
    // Opens the editor on a PLU of the list.
    void edit(TFrmScaleMain& w, int sube, int dep, int no) {
        // The list must be shown for selectPlu to find the row, and APLUEdit then opens the editor
        // on the selected row. An ASSERT here only returns from this helper, not from the calling
        // test.
        trigger(w, "APLUEkran");
        ASSERT_TRUE(w.pluList()->selectPlu(sube, dep, no));
        trigger(w, "APLUEdit");
        ASSERT_EQ(w.currentView(), w.pluEdit());
    }
    void type(QLineEdit* e, const QString& text) {
        // Selecting all first makes the typed keys replace the whole text. With an empty text
        // nothing is typed and the selection remains, which is why the empty-number case follows
        // with a Backspace.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Typed where QTest can type it (ASCII); otherwise set as an edit's user change would be.
    void enter(QLineEdit* e, const QString& text) {
        // Empty text counts as not ASCII, so "" is set directly. Example: "Elma λ" has a character
        // at or above 0x80 and goes through setText, while "1234,56" is typed key by key.
        bool ascii = !text.isEmpty();
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) return type(e, text);
        // setModified(true) marks the edit as changed, as typing would, so the editor treats the
        // value as a user entry.
        e->setText(text);
        e->setModified(true);
    }

    TempDatabase db;
    QPointer<TFrmScaleMain> last_;
    msg::Answer answer = msg::Answer::Yes;
    msg::Buttons lastButtons = msg::Buttons::Ok;  // of the box shown last
};

}  // namespace

// Rows are ordered by branch, department and number: (0,1,9) Armut, then (0,2,7) Çilek, then
// (1,1,10) Elma. Mode 0 shows "Tartılı" and mode 1 shows "Adetli"; RECCHANGED 1 shows "Evet" and 0
// shows an empty text.
TEST_F(PluViewsTest, ListShowsEveryRowWithItsTexts) {
    plu(1, 1, 10, "Elma", 1, 1);
    plu(0, 2, 7, "Çilek", 0, 0);
    plu(0, 1, 9, "Armut", 0, 1);
    auto w = window();
    ASSERT_EQ(w->currentView(), w->pluList());
    PluListModel* m = w->pluList()->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"Sube", "Dept.", "PLU kodu", "Tanimi", "Birimi", "Barkod",
                                     "Fiyat", "Degisti?"}));
    ASSERT_EQ(m->rowCount(), 3);
    // In the order branch, department, number; WORKYTL 0 gives the TL price format.
    const QLocale l;
    // Row 0 is Armut: branch 0, department 1, number 9, weight mode 0, barcode 869, price 12.5
    // formatted with two decimals in the current locale plus " TL", and RECCHANGED 1.
    EXPECT_EQ(QStringList({m->text(0, 0), m->text(0, 1), m->text(0, 2), m->text(0, 3),
                           m->text(0, 4), m->text(0, 5), m->text(0, 6), m->text(0, 7)}),
              QStringList({"0", "1", "9", "Armut", "Tartılı", "869",
                           l.toString(12.5, 'f', 2) + " TL", "Evet"}));
    EXPECT_EQ(m->text(2, 4), "Adetli");
    EXPECT_EQ(m->text(1, 7), "");
    EXPECT_EQ(m->data(m->index(0, 4), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(m->data(m->index(0, 5), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              int(Qt::AlignRight));

    // A header click sorts by that column, a second one the other way round.
    QHeaderView* h = w->pluList()->grid()->horizontalHeader();
    // Emitting the header's signal does what a click does. The first click sorts the names
    // ascending.
    h->sectionClicked(PluListModel::Tanimi);
    EXPECT_EQ(QStringList({m->text(0, 3), m->text(1, 3), m->text(2, 3)}),
              QStringList({"Armut", "Çilek", "Elma"}));  // Turkish order: Ç after C
    // A second click on the same column reverses the order, so Elma comes first.
    h->sectionClicked(PluListModel::Tanimi);
    EXPECT_EQ(m->text(0, 3), "Elma");

    // Typing searches the current column.
    TPluListGrid* g = w->pluList()->grid();
    g->setCurrentIndex(m->index(0, PluListModel::Tanimi));
    // Each key event carries only its text with key code 0. The lowercase "çi" still finds "Çilek"
    // by its first letters.
    for (const QChar ch : QString("çi")) {
        // Typed letters outside ASCII, as a keyboard sends them.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(g, &press);
    }
    EXPECT_EQ(m->text(g->currentIndex().row(), 3), "Çilek");

    // A double click on a row opens the editor on it.
    w->pluList()->editRequested();
    EXPECT_EQ(w->currentView(), w->pluEdit());
    EXPECT_EQ(w->pluEdit()->EdtAdi->text(), "Çilek");
}

TEST_F(PluViewsTest, ListLoadsInChunksAndSearchReachesTheLastRows) {
    // A Firebird EXECUTE BLOCK inserts 1200 rows named 'Ürün 0001' to 'Ürün 1200', far more than
    // one chunk.
    ASSERT_TRUE(
        db.exec({"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1200) DO BEGIN "
                 "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, :i, "
                 "'Ürün ' || LPAD(:i, 4, '0')); i = i + 1; END END"}));
    auto w = window();
    PluListModel* m = w->pluList()->model();
    EXPECT_LT(m->rowCount(), 1200);  // the first chunk only
    // search loads the remaining chunks until it finds the text. It returns the zero-based row, so
    // PLU 1199 is row 1198, and afterwards all 1200 rows are loaded. The lowercase "ürün" matches
    // the stored "Ürün".
    EXPECT_EQ(m->search(PluListModel::Tanimi, "ürün 1199"), 1198);
    EXPECT_EQ(m->rowCount(), 1200);
}

TEST_F(PluViewsTest, SaveMarksChangedAndStoresZeroForNoMessage) {
    // SALESMES1 9 is not in the list (no messages): the list shows nothing and 0 is stored.
    plu(0, 1, 5, "Elma", 0, 0, "SALESMES2=0");
    // Set after the insert, because plu() always stores SALESMES1 0.
    ASSERT_TRUE(db.exec({"UPDATE PLUTABLE SET SALESMES1 = 9"}));
    auto w = window();
    edit(*w, 0, 1, 5);
    EXPECT_EQ(w->pluEdit()->ComboMes1->currentIndex(), -1);
    // Nothing changed: save only acts in edit state, so go into it by a pick list change.
    w->pluEdit()->CmbTarTipi->setCurrentIndex(2);
    w->pluEdit()->ComboMes1Change();
    triggerEdit(*w, "AKaydet");
    EXPECT_EQ(value("SELECT RECCHANGED FROM PLUTABLE WHERE PLUKODU = 5").toInt(), 1);
    EXPECT_EQ(value("SELECT SALESMES1 FROM PLUTABLE WHERE PLUKODU = 5").toInt(), 0);
    EXPECT_EQ(value("SELECT TARIHTIPI FROM PLUTABLE WHERE PLUKODU = 5").toInt(), 2);
    EXPECT_TRUE(w->pluEdit()->ChkRecChange->isChecked());
    // After the save the dataset is back in Browse and the change flag is both stored and shown.
    EXPECT_EQ(dm().IBPLU.state(), DataSet::State::Browse);
}

TEST_F(PluViewsTest, CountedSaleTypeTakesItsStructures) {
    plu(0, 1, 5, "Elma", 0);
    auto w = window();
    edit(*w, 0, 1, 5);
    TPluEditView* e = w->pluEdit();
    // Clicking the counted radio copies XTCNTPOSCODE 7 and FUT_INT1 3 from VARPARAM into the two
    // structure combos. The save then stores them as POSCODE and FUTPLU_INT1, with WEIGHT_MODE 1.
    QTest::mouseClick(e->RadAdetli, Qt::LeftButton);
    EXPECT_EQ(e->ComboXTEtFormat->currentIndex(), 7);     // XTCNTPOSCODE
    EXPECT_EQ(e->ComboACLASEtFormat->currentIndex(), 3);  // FUT_INT1
    triggerEdit(*w, "AKaydet");
    EXPECT_EQ(value("SELECT POSCODE FROM PLUTABLE").toInt(), 7);
    EXPECT_EQ(value("SELECT FUTPLU_INT1 FROM PLUTABLE").toInt(), 3);
    EXPECT_EQ(value("SELECT WEIGHT_MODE FROM PLUTABLE").toInt(), 1);
}

TEST_F(PluViewsTest, MovingToAPluWithoutAclasStructureFillsTheDefault) {
    plu(0, 1, 1, "Bir", 0);
    plu(0, 1, 2, "Iki", 0);
    // PLU 2 gets structure 0, so arriving on it makes the editor fill a default.
    ASSERT_TRUE(db.exec({"UPDATE PLUTABLE SET FUTPLU_INT1 = 0 WHERE PLUKODU = 2"}));
    auto w = window();
    edit(*w, 0, 1, 1);
    triggerEdit(*w, "ASonraki");
    EXPECT_EQ(w->pluEdit()->EdtPluNo->text(), "2");
    // Filling the default already puts the row in Edit state, before the user changes anything.
    EXPECT_EQ(dm().IBPLU.state(), DataSet::State::Edit);
    EXPECT_EQ(w->pluEdit()->ComboACLASEtFormat->currentIndex(), 4);  // FUT_INT2: weighed
    triggerEdit(*w, "AOnceki");                                      // the move posts it
    EXPECT_EQ(value("SELECT FUTPLU_INT1 FROM PLUTABLE WHERE PLUKODU = 2").toInt(), 4);
}

TEST_F(PluViewsTest, DeletingPlu15OfBranch2TwiceKeepsOneDeletionRecord) {
    plu(2, 3, 15, "Onbes");
    plu(2, 3, 16, "Onalti");
    auto w = window();
    // Delete, then add the same number back, twice over. Each delete writes to DELETEDPLU, but the
    // table ends with one record for PLU 15 of branch 2.
    for (int round = 0; round < 2; ++round) {
        edit(*w, 2, 3, 15);
        triggerEdit(*w, "ASil");
        EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 15").toInt(), 0);
        // Added again as a new PLU of the same branch.
        dm().IBPLU.first();
        triggerEdit(*w, "AEkle");
        type(w->pluEdit()->EdtPluNo, "15");
        type(w->pluEdit()->EdtFiyat, "2,5");  // a new PLU is not stored without a price
        // The department combo is cleared and the department set on the dataset itself, so the
        // save takes DEPKODU 3 from the record.
        w->pluEdit()->CmbDepartman->setCurrentIndex(-1);
        dm().IBPLU.setValue("DEPKODU", 3);
        triggerEdit(*w, "AKaydet");
        ASSERT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 15 AND SUBENO = 2").toInt(),
                  1)
            << msg::shown().join("|").toStdString();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM DELETEDPLU").toInt(), 1);
    // PLUNO, SUBENO and DEPKOD joined by '/' in one string.
    EXPECT_EQ(value("SELECT PLUNO || '/' || SUBENO || '/' || DEPKOD FROM DELETEDPLU").toString(),
              "15/2/1");
    // Cancelled question: nothing is deleted.
    answer = msg::Answer::Cancel;
    edit(*w, 2, 3, 16);
    triggerEdit(*w, "ASil");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 16").toInt(), 1);
}

TEST_F(PluViewsTest, DeletingFromAnEmptyTableSaysSo) {
    auto w = window();
    // No rows exist, so the editor opens on nothing and the delete reports that no record was
    // found.
    trigger(*w, "APLUEdit");
    triggerEdit(*w, "ASil");
    EXPECT_EQ(msg::shown().last(), "Silinecek kayıt bulunamadı !");
}

TEST_F(PluViewsTest, MessageListsHaveFillers) {
    QStringList mes1 = {"0) Yok "}, mes2 = {"0) Yok "};
    // Type 2 goes to the first list and type 3 to the second. Gaps are filled with "n) " so each
    // code's index equals the code: code 4 fills indices 2 and 3. Code 200 under type 2 leaves the
    // first list at five items, while code 250 under type 3 grows the second list to 251 items.
    PluEditorCore::addMessage(mes1, mes2, 2, 1, "Bir");
    PluEditorCore::addMessage(mes1, mes2, 2, 4, "Dört");
    PluEditorCore::addMessage(mes1, mes2, 2, 200, "Yok sayılır");
    PluEditorCore::addMessage(mes1, mes2, 3, 250, "Son");
    EXPECT_EQ(mes1, QStringList({"0) Yok ", "1) Bir", "2) ", "3) ", "4) Dört"}));
    ASSERT_EQ(mes2.size(), 251);
    EXPECT_EQ(mes2[1], "1) ");
    EXPECT_EQ(mes2[249], "249) ");
    EXPECT_EQ(mes2[250], "250) Son");
}

TEST_F(PluViewsTest, FieldAvailabilityFollowsTheScales) {
    struct Case {
        QStringList types;
        bool producer, aclas, acbc3000;
    };
    // Each case lists the MAKTIPI values of the branch's scales and the expected availability. The
    // other test's setup pairs MAKTIPI 6 with an ACLAS scale, and only cases with 6 enable the
    // ACLAS structure and change the date button's caption.
    const Case cases[] = {{{}, true, false, false},
                          {{"6"}, false, true, false},
                          {{"6", "4"}, false, true, true},
                          {{"4"}, true, false, true}};
    // grp keeps counting across cases, so no GRUPKODU repeats within a case.
    int grp = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(db.exec({"DELETE FROM NETPARAM"}));
        for (const QString& t : c.types) {
            ASSERT_TRUE(
                db.exec({QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, "
                                 "MAKTIPI) VALUES (0, 0, %1, 1, %2)")
                             .arg(grp++)
                             .arg(t)}));
        }
        // A new window for each case reads the NETPARAM rows as they stand. The previous window is
        // destroyed at the end of the loop body.
        auto w = window();
        TPluEditView* e = w->pluEdit();
        for (QWidget* f : std::initializer_list<QWidget*>{
                 e->EdtAltLimit, e->EdtUstLimit, e->CmbTarTipi, e->EdtKasaMiktar, e->EdtUrunMiktar,
                 e->EdtAraToplam, e->ComboMes2, e->ComboXTEtFormat, e->EdtPosBarkod,
                 e->CmbBarkodTipi})
            EXPECT_EQ(f->isEnabled(), c.producer) << f->objectName().toStdString();
        EXPECT_EQ(e->ComboACLASEtFormat->isEnabled(), c.aclas);
        EXPECT_EQ(e->ComboAcBc->isEnabled(), c.acbc3000);
        EXPECT_TRUE(e->ComboMes1->isEnabled());
        EXPECT_EQ(w->dateButton()->text(), c.aclas ? "&Türkçe yükle" : "Tarih &gönder");
    }
}

TEST_F(PluViewsTest, BackToTheListAsksAboutChanges) {
    plu(0, 1, 5, "Elma");
    auto w = window();
    edit(*w, 0, 1, 5);
    // Typing a new name puts the row into a pending edit, so leaving the editor asks whether to
    // save it.
    type(w->pluEdit()->EdtAdi, "Armut");
    answer = msg::Answer::Yes;
    // answer Yes posts the edit. RECCHANGED stays 0 because this path posts without the change
    // marking that AKaydet applies.
    w->pluEdit()->action("AListeyeDon")->trigger();
    EXPECT_EQ(w->currentView(), w->pluList());
    EXPECT_EQ(msg::shown().last(),
              "Yaptığınız değişiklikleri kayıt edilmedi !\r kayıt etmek ister misiniz ?");
    EXPECT_EQ(lastButtons, msg::Buttons::YesCancel);
    EXPECT_EQ(value("SELECT PLUISMI FROM PLUTABLE").toString(), "Armut");
    // Posted as it is: RECCHANGED stays as it was.
    EXPECT_EQ(value("SELECT RECCHANGED FROM PLUTABLE").toInt(), 0);
    EXPECT_EQ(w->pluList()->model()->text(0, 3), "Armut");

    edit(*w, 0, 1, 5);
    type(w->pluEdit()->EdtAdi, "Kiraz");
    // Cancel on the same YesCancel question drops the pending "Kiraz" edit. The F3 action leaves
    // the editor with the stored name and the dataset in Browse.
    answer = msg::Answer::Cancel;
    trigger(*w, "APLUEkran");
    EXPECT_EQ(lastButtons, msg::Buttons::YesCancel);
    EXPECT_EQ(w->currentView(), w->pluList());
    EXPECT_EQ(value("SELECT PLUISMI FROM PLUTABLE").toString(), "Armut");
    EXPECT_EQ(w->pluList()->model()->text(0, 3), "Armut");
    EXPECT_EQ(dm().IBPLU.state(), DataSet::State::Browse);
}

TEST_F(PluViewsTest, LengthChecksRefuseLongTexts) {
    plu(0, 1, 5, "Elma");
    auto w = window();
    edit(*w, 0, 1, 5);
    TPluEditView* e = w->pluEdit();
    struct Case {
        QLineEdit* edit;
        QString tooLong, fits, column, error;
    };
    const Case cases[] = {
        {e->EdtFiyat, "123456,78", "12345,78", "PRICE", "Fiyat 8 (Sekiz) haneden büyük olamaz !"},
        {e->EdtOmur, "12345", "1234", "SHELF_LIFE", "Ürün ömrü 4 (Dört) haneden büyük olamaz !"},
        {e->EdtPosBarkod, "12345678901", "1234567890", "POSBARKOD",
         "Barkod 10 (On) haneden büyük olamaz !"},
        {e->EdtPosFlag, "12345", "1234", "POSFLAG", "Pos Flag 4 (Dört) haneden büyük olamaz !"},
    };
    // For each field, a too long value is refused with its exact message, the stored column stays
    // as before and the text stays in the edit. A fitting value then saves, and the stored text
    // equals it with the comma read as a decimal point: "12345,78" is stored as "12345.78".
    for (const Case& c : cases) {
        const QVariant before = value("SELECT " + c.column + " FROM PLUTABLE");
        type(c.edit, c.tooLong);
        msg::clearShown();
        triggerEdit(*w, "AKaydet");
        ASSERT_EQ(msg::shown(), QStringList{c.error}) << c.column.toStdString();
        EXPECT_EQ(value("SELECT " + c.column + " FROM PLUTABLE"), before);
        EXPECT_EQ(c.edit->text(), c.tooLong);
        type(c.edit, c.fits);
        triggerEdit(*w, "AKaydet");
        EXPECT_EQ(value("SELECT " + c.column + " FROM PLUTABLE").toString(),
                  QString(c.fits).replace(',', '.'))
            << c.column.toStdString();
    }
}

TEST_F(PluViewsTest, ValuesTheFieldsRefuseAreNeverStoredNorChanged) {
    plu(0, 1, 5, "Elma");
    auto w = window();
    edit(*w, 0, 1, 5);
    TPluEditView* e = w->pluEdit();
    struct Case {
        QLineEdit* edit;
        QString typed, column, error;
    };
    const Case cases[] = {
        {e->EdtFiyat, "1234.567", "PRICE", "Fiyat en fazla 2 ondalık hane alabilir: '1234.567' !"},
        {e->EdtFiyat, "-5", "PRICE", "Fiyat eksi (negatif) olamaz: '-5' !"},
        {e->EdtFiyat, "", "PRICE", "Fiyat boş bırakılamaz !"},
        {e->EdtFiyat, "12A", "PRICE", "Fiyat: '12A' geçerli bir sayı değil !"},
        {e->EdtBarkod, "12AB34", "ITEMKOD",
         "Ürün barkodu yalnızca rakamlardan oluşmalıdır: '12AB34' !"},
        {e->EdtPluNo, "0", "PLUKODU", "PLU no 0 (sıfır) olamaz !"},
        {e->EdtDara, "0.125", "TARE", "Dara en fazla 2 ondalık hane alabilir: '0.125' !"},
        {e->EdtOmur, "1.5", "SHELF_LIFE", "Ürün ömrü yalnızca rakamlardan oluşmalıdır: '1.5' !"},
        {e->EdtPosBarkod, "12-45", "POSBARKOD",
         "Barkod (10) yalnızca rakamlardan oluşmalıdır: '12-45' !"},
        {e->EdtAdi, QStringLiteral("Elma λ"), "PLUISMI",
         "Ürün adı alanındaki 'λ' karakteri Türkçe (Windows-1254) kod sayfasında yok, "
         "kaydedilemez !\rLütfen bu karakteri çıkarın veya değiştirin."},
    };
    // Each refused value must leave the stored column as it was and keep the typed text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " '" + c.typed.toStdString() + "'");
        const QVariant before = value("SELECT " + c.column + " FROM PLUTABLE");
        enter(c.edit, c.typed);
        msg::clearShown();
        triggerEdit(*w, "AKaydet");
        EXPECT_EQ(msg::shown(), QStringList{c.error});
        EXPECT_EQ(value("SELECT " + c.column + " FROM PLUTABLE"), before);
        EXPECT_EQ(c.edit->text(), c.typed);  // what was typed stays to be corrected
        // Put the stored value back before the next case.
        dm().IBPLU.cancel();
        w->pluEdit()->showRow();
    }
    // Two decimals and the Turkish letters are taken as typed.
    enter(e->EdtFiyat, "1234,56");
    // Leading zeros stay, so ITEMKOD is compared as text.
    enter(e->EdtBarkod, "0086912");
    // Turkish letters exist in Windows-1254 and are stored as typed, unlike the λ case above.
    enter(e->EdtAdi, QStringLiteral("Çiğ süt"));
    msg::clearShown();
    triggerEdit(*w, "AKaydet");
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT PRICE FROM PLUTABLE").toDouble(), 1234.56);
    EXPECT_EQ(value("SELECT ITEMKOD FROM PLUTABLE").toString(), "0086912");
    EXPECT_EQ(value("SELECT PLUISMI FROM PLUTABLE").toString(), QStringLiteral("Çiğ süt"));
}

// The scales of the branch are read when the editor stands on a row; a save after another
// save reads them again, so a scale another program changed meanwhile counts.
TEST_F(PluViewsTest, AValueTheBranchsScalesCannotCarryIsRefusedAsTheScalesNowStand) {
    plu(0, 1, 5, "Bes");
    // Two Astra XT (MAKTIPI 3) rows in group 0; only MAKKODU 1 has an IP and a description, and it
    // is the scale the refusal names.
    ASSERT_TRUE(db.exec(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 0, "
         "3)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, DESCRIPTION) "
         "VALUES (0, 0, 0, 1, 3, '127.0.0.9', 'Kasap')"}));
    auto w = window();
    edit(*w, 0, 1, 5);
    TPluEditView* e = w->pluEdit();
    // Astra XT carries an item code of 8 digits.
    enter(e->EdtBarkod, "123456789");
    msg::clearShown();
    triggerEdit(*w, "AKaydet");
    ASSERT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(msg::shown()[0].startsWith(
        QStringLiteral("Bu PLU'nun değerleri şu terazilere olduğu gibi gönderilemez:\r127.0.0.9 "
                       "Kasap (")))
        << msg::shown()[0].toStdString();
    EXPECT_EQ(value("SELECT ITEMKOD FROM PLUTABLE").toString(), "869");
    enter(e->EdtBarkod, "12345678");
    msg::clearShown();
    triggerEdit(*w, "AKaydet");
    // No box was shown since the last clear, so an empty list means this save was accepted.
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    EXPECT_EQ(value("SELECT ITEMKOD FROM PLUTABLE").toString(), "12345678");
    // Another program takes the scale out of work. The window's transaction began at the last
    // save, so the change counts from the save after the next one on, without a move.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTWORK = 1 WHERE MAKKODU = 1"}));
    // This fitting code is saved only to open a new transaction that sees the NOTWORK update.
    enter(e->EdtBarkod, "12345670");
    triggerEdit(*w, "AKaydet");
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    // Nine digits are accepted now only because the scale is out of work.
    enter(e->EdtBarkod, "123456789");
    triggerEdit(*w, "AKaydet");
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    EXPECT_EQ(value("SELECT ITEMKOD FROM PLUTABLE").toString(), "123456789");
    // And back in work: refused again, the same way.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTWORK = 0 WHERE MAKKODU = 1"}));
    // As before, one fitting save comes first so the NOTWORK 0 update is seen.
    enter(e->EdtBarkod, "12345671");
    triggerEdit(*w, "AKaydet");
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    enter(e->EdtBarkod, "1234567890");
    triggerEdit(*w, "AKaydet");
    // Shown messages were last cleared before the accepted saves, so a size of 1 counts only this
    // refusal, and the stored code stays at the last accepted value.
    EXPECT_EQ(msg::shown().size(), 1);
    EXPECT_EQ(value("SELECT ITEMKOD FROM PLUTABLE").toString(), "12345671");
}

TEST_F(PluViewsTest, APluNumberTakenInTheBranchAndDepartmentIsRefused) {
    plu(0, 1, 1, "Bir");
    plu(0, 1, 2, "Iki");
    plu(1, 1, 3, "Uc");
    auto w = window();
    edit(*w, 0, 1, 2);
    TPluEditView* e = w->pluEdit();
    // PLU 1 already exists in branch 0, department 1, so renumbering PLU 2 to 1 must be refused
    // while the typed number and name stay.
    type(e->EdtPluNo, "1");
    type(e->EdtAdi, "Yeni ad");
    msg::clearShown();
    triggerEdit(*w, "AKaydet");
    ASSERT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(
        msg::shown()[0].startsWith("1 numaralı PLU bu şube (0) ve departmanda (1) zaten var"))
        << msg::shown()[0].toStdString();
    EXPECT_EQ(e->EdtPluNo->text(), "1");
    EXPECT_EQ(e->EdtAdi->text(), "Yeni ad");
    // The refusal leaves the dataset in Edit, so the user can correct the number without retyping
    // the name.
    EXPECT_EQ(dm().IBPLU.state(), DataSet::State::Edit);
    EXPECT_EQ(value("SELECT PLUISMI FROM PLUTABLE WHERE SUBENO = 0 AND PLUKODU = 2").toString(),
              "Iki");
    // Moving on is refused the same way.
    triggerEdit(*w, "ASonraki");
    EXPECT_EQ(e->EdtPluNo->text(), "1");
    // Another branch's number is free.
    type(e->EdtPluNo, "3");
    triggerEdit(*w, "AKaydet");
    EXPECT_EQ(value("SELECT PLUISMI FROM PLUTABLE WHERE SUBENO = 0 AND PLUKODU = 3").toString(),
              "Yeni ad");
    // An empty number.
    type(e->EdtPluNo, "");
    // type() with "" leaves the old text selected, so the Backspace empties the edit.
    QTest::keyClick(e->EdtPluNo, Qt::Key_Backspace);
    msg::clearShown();
    triggerEdit(*w, "AKaydet");
    ASSERT_EQ(msg::shown().size(), 1);
    // Refused by the number's own rule as the edit is accepted.
    EXPECT_EQ(msg::shown()[0], "PLU no boş bırakılamaz !");
    // No row was added or lost: still three.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE").toInt(), 3);
}

TEST_F(PluViewsTest, NewMessageOfType0IsStoredAs2AndListedAfterTheNextShow) {
    plu(0, 1, 5, "Elma");
    auto w = window();
    trigger(*w, "AMsgTan");
    ASSERT_EQ(w->currentView(), w->mesajView());
    TMesajView* m = w->mesajView();
    m->action("AMesEkle")->trigger();
    // AMesEkle appends a grid row. Column 0 gets the type and column 1 the code, and the memo
    // holds the text.
    const int r = m->dxDBGrid1->rowCount() - 1;
    m->dxDBGrid1->item(r, 0)->setText("0");
    m->dxDBGrid1->item(r, 1)->setText("9");
    m->MesajMemo->setPlainText("Taze ürün");
    m->action("AMesKaydet")->trigger();
    EXPECT_EQ(value("SELECT MESAJTIP || '/' || KODU || '/' || MESAJ FROM MESAJLAR").toString(),
              "2/9/Taze ürün");
    edit(*w, 0, 1, 5);
    // Ten items: "0) Yok ", the fillers 1 to 8 and the new message at index 9.
    ASSERT_EQ(w->pluEdit()->ComboMes1->count(), 10);
    EXPECT_EQ(w->pluEdit()->ComboMes1->itemText(9), "9) Taze ürün");
}

TEST_F(PluViewsTest, DeletedType3MessageStaysListedUntilTheNextSave) {
    plu(0, 1, 5, "Elma");
    ASSERT_TRUE(db.exec(
        {"INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (3, 2, 1, 'Eski')",
         "INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (2, 1, 1, 'Kalan')"}));
    auto w = window();
    edit(*w, 0, 1, 5);
    // Indices 0 and 1 hold "0) Yok " and a filler, so code 2 sits at index 2.
    EXPECT_EQ(w->pluEdit()->ComboMes2->itemText(2), "2) Eski");
    trigger(*w, "AMsgTan");
    TMesajView* m = w->mesajView();
    // Grid row 1 is the type 3 message, since type 2 is listed first.
    m->dxDBGrid1->setCurrentCell(1, 3);  // type 3 comes after type 2
    ASSERT_EQ(m->MesajMemo->toPlainText(), "Eski");
    m->action("AMesSil")->trigger();
    EXPECT_EQ(value("SELECT COUNT(*) FROM MESAJLAR").toInt(), 1);
    edit(*w, 0, 1, 5);
    // The deleted message is gone from the table but the editor still lists it, as the test name
    // says.
    EXPECT_EQ(w->pluEdit()->ComboMes2->count(), 3);
    trigger(*w, "AMsgTan");
    // After a message save the second list holds only its "0) Yok " entry again.
    m->action("AMesKaydet")->trigger();
    edit(*w, 0, 1, 5);
    EXPECT_EQ(w->pluEdit()->ComboMes2->count(), 1);
}

// Every accepting action commits its own work at once: another program sees the PLU saved and
// the message saved without a question about the other window, and the program's end has nothing
// left to write.
TEST_F(PluViewsTest, EverySaveIsDurableAtOnceAndTheEndWritesNothing) {
    plu(0, 1, 5, "Elma");
    plu(0, 1, 6, "Armut");
    auto w = window();
    // A second data module on the same database acts as the other program.
    TKoraDM other(db.path(), db.settings());
    QString error;
    ASSERT_TRUE(other.open(&error)) << error.toStdString();
    auto stored = [&](const QString& sql) {
        // Committing first makes each read start a new transaction, so it sees whatever the window
        // has committed by then.
        other.commit();
        QSqlQuery q(QSqlDatabase::database(other.transParamConnection()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toString() : QString();
    };

    edit(*w, 0, 1, 5);
    w->pluEdit()->CmbTarTipi->setCurrentIndex(2);
    w->pluEdit()->ComboMes1Change();
    type(w->pluEdit()->EdtFiyat, "7,25");
    triggerEdit(*w, "AKaydet");
    // TARIHTIPI 2, PRICE 7.25 as the database prints it with four decimals, and RECCHANGED 1 set
    // by the save.
    EXPECT_EQ(stored("SELECT TARIHTIPI || '/' || PRICE || '/' || RECCHANGED FROM PLUTABLE "
                     "WHERE PLUKODU = 5"),
              "2/7.2500/1");
    // The editor stays on the saved PLU.
    EXPECT_EQ(w->pluEdit()->EdtPluNo->text(), "5");
    EXPECT_EQ(dm().IBPLU.state(), DataSet::State::Browse);

    // A move posts the pending edit and commits it.
    type(w->pluEdit()->EdtAdi, "Yesil elma");
    // The pending name change of PLU 5 is posted and committed by the move to PLU 6.
    triggerEdit(*w, "ASonraki");
    EXPECT_EQ(w->pluEdit()->EdtPluNo->text(), "6");
    EXPECT_EQ(stored("SELECT PLUISMI FROM PLUTABLE WHERE PLUKODU = 5"), "Yesil elma");

    // Delete: the row and its DELETEDPLU record together.
    triggerEdit(*w, "ASil");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 6"), "0");
    EXPECT_EQ(stored("SELECT PLUNO || '/' || SUBENO FROM DELETEDPLU"), "6/0");

    trigger(*w, "AMsgTan");
    TMesajView* m = w->mesajView();
    m->action("AMesEkle")->trigger();
    const int r = m->dxDBGrid1->rowCount() - 1;
    m->dxDBGrid1->item(r, 1)->setText("9");
    m->MesajMemo->setPlainText("Taze");
    msg::clearShown();
    m->action("AMesKaydet")->trigger();
    // Saving the message shows no box, so it does not wait on a question about the PLU window.
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join("|").toStdString();
    EXPECT_EQ(stored("SELECT MESAJ FROM MESAJLAR WHERE KODU = 9"), "Taze");

    // Nothing is pending at the end: closing changes nothing another program sees.
    const QString before = stored(
        "SELECT LIST(PLUKODU || ':' || PRICE || ':' || TARIHTIPI) "
        "FROM PLUTABLE");
    // Either no transaction is open or it holds no unsaved edits, so closing has nothing to write.
    EXPECT_FALSE(dm().inTransaction() && !dm().unsavedEdits().isEmpty());
    w->close();
    EXPECT_EQ(stored("SELECT LIST(PLUKODU || ':' || PRICE || ':' || TARIHTIPI) FROM PLUTABLE"),
              before);
}

TEST_F(PluViewsTest, DateButton) {
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 0, 0)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) VALUES (0, 0, 0, "
        "1, 0, '127.0.0.9')",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 1, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, NOTWORK) VALUES "
        "(0, 0, 1, 1, 3, '127.0.0.9', 1)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) VALUES (0, 0, 1, "
        "2, 3, '127.0.0.9')",
    }));
    auto w = window();
    // ATerTuslar shows the scale tree whose nodes selectNode picks. Going by the rows above, node
    // 1 is group 0's scale 1, and 1001, 1002 and 1000 are group 1's scales 1, 2 and 0.
    trigger(*w, "ATerTuslar");
    // An AC/BC 4000 scale: the button is enabled and does nothing.
    ASSERT_TRUE(w->selectNode(1));
    EXPECT_TRUE(w->dateButton()->isEnabled());
    msg::clearShown();
    QTest::mouseClick(w->dateButton(), Qt::LeftButton);
    EXPECT_TRUE(msg::shown().isEmpty());
    // No TStatus.log means nothing was sent.
    EXPECT_FALSE(QFile::exists(db.dir() + "TStatus.log"));
    // A disabled scale.
    ASSERT_TRUE(w->selectNode(1001));
    QTest::mouseClick(w->dateButton(), Qt::LeftButton);
    // Node 1001 is the group 1 scale with NOTWORK 1.
    EXPECT_EQ(msg::shown(), QStringList{"Terazi devre dışı !"});
    // An Astra XT scale, the question answered Cancel: nothing is sent.
    answer = msg::Answer::Cancel;
    msg::clearShown();
    ASSERT_TRUE(w->selectNode(1002));
    QTest::mouseClick(w->dateButton(), Qt::LeftButton);
    // The YesCancel question gets Cancel from the script, and no log file appears.
    EXPECT_EQ(msg::shown(), QStringList{"Tarih bilgisini teraziye göndermek istediğinizden \r"
                                        "                  emin misiniz?"});
    EXPECT_EQ(lastButtons, msg::Buttons::YesCancel);
    EXPECT_FALSE(QFile::exists(db.dir() + "TStatus.log"));
    ASSERT_TRUE(w->selectNode(1000));
    // Node 1000 is the group row without an IP, and the button is disabled there.
    EXPECT_FALSE(w->dateButton()->isEnabled());
}

TEST_F(PluViewsTest, LogViewShowsAndClearsTheStatusLogOfTheCommsFolder) {
    struct Case {
        bool avery;
        QString folder;
    };
    const Case cases[] = {{false, db.dir()}, {true, db.dir() + "MX100/"}};
    for (const Case& c : cases) {
        // A MAKTIPI 7 scale moves the comms folder to MX100/ under the program folder; without it
        // the folder is the program folder itself.
        if (c.avery) {
            ASSERT_TRUE(
                db.exec({"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
                         "VALUES (0, 0, 0, 1, 7)"}));
        }
        QDir().mkpath(c.folder);
        QFile f(c.folder + "Status.log");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in Windows-1254 with CRLF line ends; the memo shows the same text with plain
        // newlines.
        f.write(cp1254::encode(QString("Şube 1 gönderildi ") + c.folder + "\r\nİkinci satır\r\n"));
        f.close();
        auto w = window();
        ASSERT_EQ(w->context().MX100_Path, c.folder);
        trigger(*w, "ALogPreview");
        ASSERT_EQ(w->currentView(), w->logView());
        EXPECT_EQ(w->logView()->StatusMemo->toPlainText(),
                  QString("Şube 1 gönderildi ") + c.folder + "\nİkinci satır\n");
        // The clear button empties both the memo and the file, and showing the log again reads the
        // now empty file.
        QTest::mouseClick(w->logView()->BitBtn5, Qt::LeftButton);
        EXPECT_EQ(w->logView()->StatusMemo->toPlainText(), "");
        EXPECT_EQ(QFileInfo(c.folder + "Status.log").size(), 0);
        trigger(*w, "APLUEkran");
        trigger(*w, "ALogPreview");
        EXPECT_EQ(w->logView()->StatusMemo->toPlainText(), "");
    }
}

TEST_F(PluViewsTest, ClearingALogThatCannotBeWrittenSaysSo) {
    // A bare context whose comms folder does not exist: showing gives an empty memo and clearing
    // reports the file cannot be reached.
    KoraContext ctx;
    ctx.MX100_Path = db.dir() + "no/such/folder/";
    TLogView v(ctx);
    v.TSStatusShow();
    EXPECT_EQ(v.StatusMemo->toPlainText(), "");
    msg::clearShown();
    v.BitBtn5Click();
    EXPECT_EQ(msg::shown(), QStringList{"Status.log isimli dosyaya ulaşamıyorum !"});
}

TEST_F(PluViewsTest, ActionsKeysAndCaptions) {
    auto w = window();
    struct Case {
        const char* name;
        QString text;
        QKeySequence key;
    };
    const Case cases[] = {
        {"APLUEkran", "PLU &tablosu", QKeySequence(Qt::Key_F3)},
        {"APLUEdit", "&PLU tanitimi", QKeySequence()},
        {"ADosyayaAktar", "Dosyaya &export", QKeySequence(Qt::Key_F6)},
        {"ALogPreview", "Log izleme", QKeySequence(Qt::Key_F9)},
        {"ATrnPreview", "Iletisim izleme", QKeySequence(Qt::Key_F10)},
        {"AMsgTan", "Mesaj tanimlari", QKeySequence(Qt::Key_F12)},
        {"APrintPLU", "PLU lari yazdir", QKeySequence()},
        {"APrintPre", "Yazici önizleme", QKeySequence()},
        {"APLUExcel", "PLU'lari excel'e aktar", QKeySequence()},
    };
    for (const Case& c : cases) {
        // Asserted first so a missing action stops this case before it is dereferenced.
        QAction* a = w->action(c.name);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->text(), c.text);
        EXPECT_EQ(a->shortcut(), c.key) << c.name;
    }
    // Every editor control can be reached from its caption.
    TPluEditView* e = w->pluEdit();
    for (QWidget* f : std::initializer_list<QWidget*>{
             e->EdtPluNo, e->EdtFiyat, e->EdtAdi, e->CmbBarkodTipi, e->EdtDara, e->ComboMes1,
             e->ComboMes2, e->EdtOmur, e->EdtPosFlag, e->ComboXTEtFormat, e->ComboACLASEtFormat,
             e->EdtPosBarkod, e->EdtAltLimit, e->CmbTarTipi, e->CmbDepartman})
        EXPECT_FALSE(f->accessibleName().isEmpty()) << f->objectName().toStdString();
    EXPECT_EQ(e->EdtFiyat->accessibleName(), "Fiyati :");
}

TEST_F(PluViewsTest, TheEditorIsWorkedFromTheKeyboard) {
    plu(0, 1, 5, "Elma");
    auto w = window();
    // Focus and key routing need a shown, active window; without one focusWidget would not follow
    // the keys.
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    edit(*w, 0, 1, 5);
    TPluEditView* e = w->pluEdit();
    ASSERT_EQ(QApplication::focusWidget(), e->EdtPluNo);
    // Enter moves on in the order of the form, like Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e->EdtBarkod);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e->EdtFiyat);
    QTest::keyClicks(e->EdtFiyat, "3,75");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e->EdtAdi);
    // The save key of the tool bar.
    QTest::keyClick(w.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(value("SELECT PRICE FROM PLUTABLE").toDouble(), 3.75);
    // A refused length keeps the focus in its editor.
    e->EdtOmur->setFocus();
    QTest::keyClicks(e->EdtOmur, "12345");
    // Return on a too long shelf life tries the length rule and the focus stays in that edit.
    QTest::keyClick(e->EdtOmur, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e->EdtOmur);
    // F3 goes back to the list.
    e->EdtOmur->clear();
    e->EdtOmur->setModified(false);
    dm().IBPLU.cancel();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(w->currentView(), w->pluList());
}

TEST_F(PluViewsTest, DateButtonSendsTheDateToAnAstraXTScale) {
    // The Astra XT port is fixed: a loopback address of this test's own.
    scalesim::SimAstraXT sim;
    // The simulator listens on the fixed Astra XT port at an address no other test here uses, and
    // the NETPARAM row takes its port from sim.port().
    ASSERT_TRUE(sim.start("127.0.0.214", astraxt::kPort));
    ASSERT_TRUE(db.exec(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 0, "
         "3)",
         QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                 "TIMEOUT, DESCRIPTION) VALUES (0, 0, 0, 1, 3, '127.0.0.214', %1, 2, 'Kasap')")
             .arg(sim.port())}));
    auto w = window();
    trigger(*w, "ATerTuslar");
    ASSERT_TRUE(w->selectNode(1));
    answer = msg::Answer::Yes;
    QTest::mouseClick(w->dateButton(), Qt::LeftButton);
    // The frame of the date, as the transfer builds it (its bytes are the transfer's tests').
    QFile golden(qEnvironmentVariable("TARVIK_TEST_DATA") + "/transfer/date_frame.hex");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QByteArray hex;
    // Lines starting with '#' are skipped and spaces removed before the hex is decoded.
    for (const QByteArray& line : golden.readAll().split('\n'))
        if (!line.startsWith('#')) hex += line;
    const QByteArray frame = QByteArray::fromHex(hex.replace(' ', ""));
    ASSERT_EQ(frame.size(), 16);
    const QList<QByteArray> conns = sim.connections();
    // The simulator must see two connections; the frame compared is the one on the second.
    ASSERT_EQ(conns.size(), 2);
    EXPECT_EQ(conns[1].size(), frame.size());
    // Only the length and the first four bytes are compared with the reference frame.
    EXPECT_EQ(conns[1].left(4), frame.left(4));
}

TEST_F(PluViewsTest, ACommitWhileTheListLoadsIsNoEndOfTheTable) {
    for (int i = 1; i <= 5; ++i) plu(0, 1, i, "P");
    // The model reads through its own module's connection, not through a window.
    auto dm = db.openModule();
    PluListModel m(dm->transParamConnection());
    // Chunks of 2 over 5 rows: reload brings rows 1 and 2, and the rest waits for fetchAll.
    m.setFirstChunkSize(2);
    m.setChunkSize(2);
    m.reload();
    ASSERT_EQ(m.rowCount(), 2);
    // The commit ends the transaction the model's pending cursor reads through while rows are
    // still left to load.
    dm->commit();
    // Either the rest comes or the failure is told; the list never ends short in silence.
    bool failed = false;
    try {
        m.fetchAll();
    } catch (const DbError&) {
        failed = true;
    }
    EXPECT_TRUE(failed || m.rowCount() == 5) << m.rowCount();
}
