#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "admin/windows/NetworkMachineDialog.h"
#include "admin/windows/TFormGrupTan.h"
#include "admin/windows/TMainForm.h"
#include "tests/support/TempDatabase.h"
#include "ui/windows/FileDialogs.h"
#include "ui/Messages.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}

// Runs `fn` on the next modal dialog once its event loop runs; a dialog of another class is
// closed (so the test fails instead of hanging).
template <class T>
void onModal(std::function<void(T*)> fn) {
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        T* d = qobject_cast<T*>(w);
        if (!d) {
            ADD_FAILURE() << "expected modal " << T::staticMetaObject.className() << ", got "
                          << (w ? w->metaObject()->className() : "none");
            if (auto* other = qobject_cast<QDialog*>(w)) other->reject();
            return;
        }
        fn(d);
    });
}

// Rows of a query read through a connection of its own: what is committed, nothing else.
inline QVector<QVariantList> committed(const TempDatabase& db, const QString& sql) {
    QVector<QVariantList> rows;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", "admin-test-check");
        d.setDatabaseName(app::connectionString(db.settings(), db.path()));
        d.setUserName(db.settings().user);
        d.setPassword(db.settings().password);
        d.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        if (!d.open()) {
            ADD_FAILURE() << d.lastError().text().toStdString();
        } else {
            QSqlQuery q(d);
            if (!q.exec(sql)) ADD_FAILURE() << q.lastError().text().toStdString();
            while (q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
                rows << r;
            }
            q.finish();
            d.close();
        }
    }
    QSqlDatabase::removeDatabase("admin-test-check");
    return rows;
}

// A program folder with a fresh database, message boxes answered by `answer` (OK by default)
// and recorded, and the main window shown.
class AdminWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        msg::clearShown();
        msg::setScript([this](const QString& text, msg::Buttons b) {
            shown << text;
            if (b == msg::Buttons::YesNo || b == msg::Buttons::YesNoCancel)
                return confirm ? msg::Answer::Yes : msg::Answer::No;
            if (b == msg::Buttons::OkCancel) return confirm ? msg::Answer::Ok : msg::Answer::Cancel;
            return msg::Answer::Ok;
        });
    }
    void TearDown() override {
        form.reset();
        msg::clearScript();
        filedlg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    // Opens the main window on what the database holds now.
    void open() {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(form->FormShow()) << form->failureMessage().toStdString();
    }
    QVector<QVariantList> rows(const QString& sql) { return committed(db, sql); }

    // "Yeni grup" with the type, department position and branch item chosen in the dialog.
    void newGroup(int type, int depPos = -1, int subeItem = -1) {
        onModal<TFormGrupTan>([=](TFormGrupTan* d) {
            d->CmbGrupTipi->setCurrentIndex(type);
            if (depPos >= 0) d->CmpDepartman->setCurrentIndex(depPos);
            if (subeItem >= 0) d->CmbSube->setCurrentIndex(subeItem);
            d->BtnTamam->click();
        });
        form->AddGrupBtn->click();
    }
    // "Terazi ekle" under a group of a network type, typing into the dialog.
    void newNetworkMachine(int groupKey, const QString& typedAddress, int timeout,
                           const QString& description = QString(), bool notWork = false) {
        ASSERT_TRUE(form->selectNode(groupKey));
        onModal<NetworkMachineDialog>([=](NetworkMachineDialog* d) {
            QTest::keyClicks(d->EdtIPNO, typedAddress);
            d->EdtTimeOut->setValue(timeout);
            d->EdtTanim->insert(description);  // typed; QTest types ASCII only
            d->CheckNotWork->setChecked(notWork);
            d->BtnTamam->click();
        });
        form->AddMakBtn->click();
    }
    QString nodeText(int key) {
        QTreeWidgetItem* item = form->nodeOf(key);
        return item ? item->text(0) : QStringLiteral("<no node>");
    }
    int count(const QString& sql) {
        const auto r = rows(sql);
        return r.isEmpty() ? -1 : r[0][0].toInt();
    }

    TempDatabase db;
    std::unique_ptr<TMainForm> form;
    QStringList shown;
    bool confirm = true;
};
