/*
 * Wraps one accepting action in commit and rollback calls on the data module. Construction commits
 * to renew the snapshot, accept commits, and destruction without accept rolls back. done_ makes
 * sure only one of these ends takes effect.
 */
#include "admin/AdminWork.h"

#include <QtGlobal>

#include "data/DbError.h"
#include "data/TKoraDM.h"

AdminWork::AdminWork(TKoraDM& dm) : dm_(dm) {
    // Every accepting action commits, so nothing is pending here: this only renews the snapshot.
    dm_.commit();
}

AdminWork::~AdminWork() {
    if (done_) return;
    try {
        cancel();
    } catch (const DbError& e) {
        qWarning("rollback failed: %s", qPrintable(e.message()));
    }
}

void AdminWork::accept() {
    if (done_) return;
    try {
        dm_.commit();
    } catch (const DbError&) {
        done_ = true;
        try {
            dm_.rollback();
        } catch (const DbError&) {
        }
        throw;
    }
    done_ = true;
}

void AdminWork::cancel() {
    if (done_) return;
    done_ = true;
    dm_.rollback();
}
