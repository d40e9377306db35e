#include "scale/SendRun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "comfiles/PresenceTests.h"
#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/LockWait.h"
#include "data/MachineTypes.h"
#include "data/StopRequest.h"
#include "data/StoreBranches.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/TransferClock.h"
#include "transfer/TransferLogs.h"
#include "ui/Messages.h"

namespace {

using machinetypes::Family;

void exec(QSqlQuery& q) {
    if (!q.exec()) throw DbError(lockwait::describe(q));
}

}  // namespace

QVector<SendRun::ListItem> SendRun::branchItems(const QString& connectionName) {
    QVector<ListItem> items{{0, QStringLiteral("0- Tüm şubelere gönder ")}};
    QSqlQuery q(QSqlDatabase::database(connectionName));
    if (!q.exec(QStringLiteral("select * from SUBETANIM ORDER BY SUBEKODU")))
        throw DbError(q.lastError().databaseText());
    while (q.next()) {
        const int code = q.value("SUBEKODU").toInt();
        items.push_back(
            {code, QStringLiteral("%1- %2").arg(code).arg(q.value("TANIMI").toString())});
    }
    return items;
}

QVector<SendRun::ListItem> SendRun::departmentItems(const QString& connectionName) {
    QVector<ListItem> items{{0, QStringLiteral("0 - Tüm departmanlara gönder ")}};
    QSqlQuery q(QSqlDatabase::database(connectionName));
    if (!q.exec(QStringLiteral("select * from DEPARTMAN ORDER BY DEPKODU")))
        throw DbError(q.lastError().databaseText());
    while (q.next()) {
        const int code = q.value("DEPKODU").toInt();
        items.push_back(
            {code, QStringLiteral("%1 - %2").arg(code).arg(q.value("DEPISMI").toString())});
    }
    return items;
}

SendRun::Availability SendRun::availability() const {
    Availability a;
    a.checkDel = AstraXT_var(dm_) || AcBc4000_var(dm_) || AClas_var(dm_);
    a.checkMes = a.checkDel;
    a.checkMag = AcBc4000_var(dm_) || AClas_var(dm_);
    return a;
}

bool SendRun::changedOnlyDefault() const {
    VarParam p(dm_.IBTblParam);
    return !p.isNull("PLUGONTIPI") && p.asInt("PLUGONTIPI") == 1;
}

QString SendRun::refusalText() {
    return QStringLiteral("Lütfen PLU'ların gönderileceği şubeyi seçiniz !");
}

SendRun::Outcome SendRun::send(const Choices& c) {
    if (c.oneBranch && c.branchIndex < 0) {
        msg::warning(refusalText());
        return Outcome::Refused;
    }
    result_ = true;
    undelivered_.clear();
    allUndelivered_ = false;
    ran_ = {};

    SendTargets::NetFields f;
    if (c.oneDepartment) {
        f.ScaleDepartment = c.departmentCode - 1;
        if (VarParam(dm_.IBTblParam).asInt("PLUFORDEPT") == 1) f.PluDepartment = f.ScaleDepartment;
    }
    if (c.oneBranch) f.BranchNo = c.branchCode;
    f.ChangedOnly = c.changedOnly;
    f.SendDeleted = c.deleteAll;
    f.SendMessages = c.messages;

    // The sending's result is that of every family together: one family that did not reach
    // all of its scales makes it false, whatever runs after it.
    // A stop request (SIGTERM) ends the sending between two families: the scales already done
    // keep the marks their transfer gave them, and no bookkeeping claims the rest was sent.
    const auto stop = [] { return stoprequest::requested(); };
    if (stop()) return Outcome::Aborted;
    if (AcBc4000_var(dm_)) {
        SendTargets::NetFields g = f;
        g.SendStoreInfo = c.storeInfo;
        const QVector<int> types = machinetypes::numbers({Family::AcBc4000});
        familyResult(targets_.runAcBc4000(g), types);
        ran_.network << types;
    }
    if (stop()) return Outcome::Aborted;
    if (ACBCAstra_var(dm_)) {
        int department = c.oneDepartment ? c.departmentCode - 1 : -1;
        // The writers filter by branch code: the "all branches" item (and no item) stand for
        // every branch, a chosen branch for its own code.
        const int branchPosition = c.oneBranch && c.branchIndex > 0 ? c.branchCode : -1;
        const int pluDepartment =
            VarParam(dm_.IBTblParam).asInt("PLUFORDEPT") == 1 ? department : -1;
        const SendTargets::FileRun r =
            targets_.runSerial(branchPosition, department, pluDepartment, c.changedOnly);
        if (r.aborted) return Outcome::Aborted;
        fileResult(r);
        ran_.serial = true;
    }
    if (stop()) return Outcome::Aborted;
    if (AstraXT_var(dm_)) {
        const QVector<int> types = machinetypes::numbers({Family::AstraXT});
        familyResult(targets_.runAstraXT(f), types);
        ran_.network << types;
    }
    if (stop()) return Outcome::Aborted;
    if (AClas_var(dm_)) {
        SendTargets::NetFields g = f;
        g.SendStoreInfo = c.storeInfo;
        const QVector<int> types = machinetypes::numbers({Family::AClas});
        familyResult(targets_.runAClas(g), types);
        ran_.network << types;
    } else if (Avery_var(dm_)) {
        // The writer compares with DEPKODU: the chosen department's code, 0 for all.
        SendTargets::FileRun r =
            targets_.runAvery(c.oneDepartment ? c.departmentCode : 0, c.changedOnly, c.deleteAll);
        if (r.aborted) return Outcome::Aborted;
        r.failedBranches.clear();  // one command file for every branch
        fileResult(r);
        ran_.avery = true;
    }
    bookkeeping(c);
    return Outcome::Done;
}

QVector<int> SendRun::markedBranches(const QVector<int>& types) const {
    QVector<int> out;
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection()));
    q.prepare(QStringLiteral("SELECT DISTINCT SUBENO FROM NETPARAM WHERE MAKTIPI IN (%1) AND "
                             "MAKKODU > 0 AND (NOTWORK IS NULL OR NOTWORK <> 1) AND NOTSEND = 1 "
                             "AND IP IS NOT NULL AND TRIM(IP) <> ''")
                  .arg(machinetypes::sqlList(types)));
    exec(q);
    while (q.next()) out.push_back(q.value(0).toInt());
    return out;
}

void SendRun::familyResult(bool ok, const QVector<int>& types) {
    if (ok) return;
    result_ = false;
    // The marked scales say which branches missed it; a failure that marked none (the window
    // could not be made) counts for every branch.
    const QVector<int> branches = markedBranches(types);
    if (branches.isEmpty()) allUndelivered_ = true;
    for (int b : branches)
        if (!undelivered_.contains(b)) undelivered_.push_back(b);
}

void SendRun::fileResult(const SendTargets::FileRun& r) {
    if (r.result) return;
    result_ = false;
    if (r.failedBranches.isEmpty()) allUndelivered_ = true;
    for (int b : r.failedBranches)
        if (!undelivered_.contains(b)) undelivered_.push_back(b);
}

QVector<int> SendRun::branchesWithScales(const Choices& c) const {
    // The scales this sending reached out to: each family's own choice of rows (a network scale
    // needs NOTWORK <> 1 and an address; the serial link lists every serial scale; the Avery
    // Berkel run serves every scale of its kind), in the chosen branch and department.
    QStringList kinds;
    const QString department = c.oneDepartment ? QStringLiteral(" AND DEPKODU = ?") : QString();
    if (!ran_.network.isEmpty())
        // The network transfers walk the branch table, and branch 0 besides.
        kinds << QStringLiteral(
                     "(MAKTIPI IN (%1) AND (NOTWORK IS NULL OR NOTWORK <> 1) AND IP IS "
                     "NOT NULL AND TRIM(IP) <> ''%2 AND (SUBENO = 0 OR EXISTS (SELECT "
                     "1 FROM SUBETANIM S WHERE S.SUBEKODU = NETPARAM.SUBENO)))")
                     .arg(machinetypes::sqlList(ran_.network), department);
    if (ran_.serial)
        kinds << QStringLiteral("(MAKTIPI IN (%1)%2)")
                     .arg(machinetypes::sqlList(machinetypes::numbers({Family::SerialLink})),
                          department);
    if (ran_.avery)
        kinds << QStringLiteral("(MAKTIPI IN (%1))")
                     .arg(machinetypes::sqlList(machinetypes::numbers({Family::AveryBerkel})));
    QVector<int> out;
    if (kinds.isEmpty()) return out;
    QString sql = QStringLiteral("SELECT DISTINCT SUBENO FROM NETPARAM WHERE MAKKODU > 0 AND (") +
                  kinds.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    if (c.oneBranch) sql += QStringLiteral(" AND SUBENO = ?");
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection()));
    q.prepare(sql);
    int n = 0;
    const int scaleDepartment = c.departmentCode - 1;
    if (!ran_.network.isEmpty() && c.oneDepartment) q.bindValue(n++, scaleDepartment);
    if (ran_.serial && c.oneDepartment) q.bindValue(n++, scaleDepartment);
    if (c.oneBranch) q.bindValue(n++, c.branchCode);
    exec(q);
    while (q.next()) out.push_back(q.value(0).toInt());
    return out;
}

void SendRun::bookkeeping(const Choices& c) {
    // A PLU loses its change mark only when its branch was served: at least one scale of the
    // branch was in the sending and none of them missed it. Branches with a network scale
    // marked NOTSEND (the resend serves those from the staging file) and branches whose serial
    // link run failed keep their marks; a family that failed for every branch keeps them all; a
    // branch without a scale keeps its marks for the day it gets one. Any branch number counts
    // as a branch of its own, also outside 0 to 1000.
    QSqlDatabase d = QSqlDatabase::database(dm_.transParamConnection());
    for (int b :
         markedBranches(machinetypes::numbers({Family::AcBc4000, Family::AstraXT, Family::AClas})))
        if (!undelivered_.contains(b)) undelivered_.push_back(b);
    std::sort(undelivered_.begin(), undelivered_.end());
    const QVector<int> withScales = branchesWithScales(c);
    served_.clear();
    if (!allUndelivered_)
        for (int b : withScales)
            if (!undelivered_.contains(b)) served_.push_back(b);
    std::sort(served_.begin(), served_.end());
    if (!served_.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < served_.size(); ++i) marks << QStringLiteral("?");
        const QString servedCond =
            QStringLiteral(" SUBENO IN (%1)").arg(marks.join(QStringLiteral(", ")));
        auto bindServed = [&](QSqlQuery& q) {
            for (int i = 0; i < served_.size(); ++i) q.bindValue(i, served_[i]);
        };
        {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("UPDATE PLUTABLE SET RECCHANGED = 0, SELECTED = 0 WHERE "
                                     "RECCHANGED = 1 AND") +
                      servedCond);
            bindServed(q);
            exec(q);
        }
        if (c.deleteAll) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("DELETE FROM DELETEDPLU WHERE") + servedCond);
            bindServed(q);
            exec(q);
        }
    }
    logWaitingBranches(c, withScales);
    // The data sets read the rows again and stand on their first row.
    dm_.IBPLU.refresh();
    dm_.IBTblDel.refresh();
}

void SendRun::logWaitingBranches(const Choices& c, const QVector<int>& withScales) {
    waiting_.clear();
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection()));
    QString sql = QStringLiteral(
        "SELECT P.SUBENO, COUNT(*), MAX(S.TANIMI) FROM PLUTABLE P LEFT JOIN SUBETANIM S ON "
        "S.SUBEKODU = P.SUBENO WHERE P.RECCHANGED = 1");
    if (c.oneBranch) sql += QStringLiteral(" AND P.SUBENO = ?");
    sql += QStringLiteral(" GROUP BY P.SUBENO ORDER BY P.SUBENO");
    q.prepare(sql);
    if (c.oneBranch) q.bindValue(0, c.branchCode);
    exec(q);
    QStringList lines;
    while (q.next()) {
        const int branch = q.value(0).toInt();
        if (withScales.contains(branch)) continue;
        const int count = q.value(1).toInt();
        waiting_.push_back({branch, count});
        const QString name = q.value(2).toString().trimmed();
        lines << QString::number(branch) +
                     (name.isEmpty() ? QString() : QStringLiteral(" - ") + name) +
                     QStringLiteral(" şubesine bağlı terazi yok, ") + QString::number(count) +
                     QStringLiteral(" PLU bekliyor");
    }
    if (lines.isEmpty()) return;
    TransferLogs logs(app::DBPath(), TransferClock::standard());
    for (const QString& line : lines) logs.LogSummary(line);
}

SendRun::Choices SendRun::unattendedChoices(const QString& connectionName) const {
    Choices c;
    const QVector<ListItem> branches = branchItems(connectionName);
    const QVector<ListItem> departments = departmentItems(connectionName);
    c.branchIndex = branches.isEmpty() ? -1 : 0;
    c.branchCode = branches.isEmpty() ? 0 : branches.first().code;
    c.departmentIndex = departments.isEmpty() ? -1 : 0;
    c.departmentCode = departments.isEmpty() ? 0 : departments.first().code;
    c.changedOnly = changedOnlyDefault();
    return c;
}

bool SendRun::storeBranches(QVector<int>* out, QString* error) {
    return storebranches::read(out, error);
}

SendRun::Outcome SendRun::sendUnattended(const QString& connectionName,
                                         const QVector<int>& storeBranches) {
    if (storeBranches.isEmpty()) return sendUnattended(connectionName);
    try {
        const QVector<ListItem> items = branchItems(connectionName);
        bool all = true;
        for (int code : storeBranches) {
            Choices c = unattendedChoices(connectionName);
            c.oneBranch = true;
            c.branchCode = code;
            c.branchIndex = -1;
            for (int i = 1; i < items.size(); ++i)
                if (items[i].code == code) c.branchIndex = i;
            if (c.branchIndex < 0) {
                msg::error(QStringLiteral("[Store] Branches= içindeki %1 nolu şube tanımlı değil !")
                               .arg(code));
                return Outcome::Aborted;
            }
            const Outcome o = send(c);
            if (o != Outcome::Done) return o;
            all = all && result_;
        }
        result_ = all;
        return Outcome::Done;
    } catch (const DbError& e) {
        msg::error(e.message());
        return Outcome::Aborted;
    }
}

SendRun::Outcome SendRun::sendUnattended(const QString& connectionName) {
    try {
        return send(unattendedChoices(connectionName));
    } catch (const DbError& e) {
        msg::error(e.message());
        return Outcome::Aborted;
    }
}
