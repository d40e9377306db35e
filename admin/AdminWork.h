#pragma once

class TKoraDM;

// One accepting action of the administration program ("&Tamam", "&Kaydet", "Yeni grup",
// "Terazi ekle", "Sil") as a unit of database work. It starts from a fresh snapshot, so the
// window sees what the scale program committed meanwhile (its NOTSEND marks included) and its
// own updates meet no concurrent change; accept() commits at once, so nothing of the session
// waits for the program's end and no uncommitted row holds a lock the scale program needs.
// Leaving without accept() rolls back what was posted since the start: only this window's work.
// Committing or rolling back closes and reopens the data module's tables: a window that keeps a
// position locates its row again afterwards.
class AdminWork {
public:
    explicit AdminWork(TKoraDM& dm);  // throws DbError
    ~AdminWork();
    AdminWork(const AdminWork&) = delete;
    AdminWork& operator=(const AdminWork&) = delete;

    void accept();  // commits; throws DbError (the work is then rolled back)
    void cancel();  // rolls back; throws DbError
    bool done() const { return done_; }

private:
    TKoraDM& dm_;
    bool done_ = false;
};
