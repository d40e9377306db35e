#include "import/ImportEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>
#include <memory>

#include "data/AppSettings.h"
#include "data/Cp1254.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "import/HostLineReader.h"
#include "import/ImportError.h"
#include "import/ImportLine.h"
#include "import/ImportRules.h"
#include "import/ImportSettings.h"
#include "import/PluImportStore.h"

const QString ImportEngine::kNoBranch = QStringLiteral("Lütfen geçerli bir şube seçiniz !");
const QString ImportEngine::kNoFileName = QStringLiteral("Import dosya adı girilmemiş !");
const QString ImportEngine::kCannotOpen =
    QStringLiteral("Import dosyası adı bulunamadı veya dosya açılamıyor !");
const QString ImportEngine::kEmptyFile =
    QStringLiteral("%1 : import dosyası boş ! PLU'lar silinmedi, hiçbir şey değişmedi.");
const QString ImportEngine::kNoPluLines = QStringLiteral(
    "%1 : import dosyasında alınacak PLU satırı yok ! PLU'lar silinmedi, hiçbir şey değişmedi.");
const QString ImportEngine::kAborted =
    QStringLiteral("Import durduruldu, hiçbir değişiklik kaydedilmedi.");

namespace {

using Status = ImportEngine::Result::Status;
using importrules::fitsSmall;

constexpr int kMaxLine = 65536;

bool fitsInt(qint64 v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

void removeMarkers(QDir dir) {
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(ImportEngine::markerName(), Qt::CaseInsensitive) == 0) dir.remove(e);
}

// The marker found when a run opened its file, to be put back when the run does not complete.
struct OldMarker {
    QString name;  // empty: there was none
    QByteArray bytes;
    void restore(const QDir& dir) const {
        removeMarkers(dir);
        if (name.isEmpty()) return;
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
};

OldMarker takeMarkers(const QDir& dir) {
    OldMarker old;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(ImportEngine::markerName(), Qt::CaseInsensitive) != 0) continue;
        QFile f(dir.filePath(e));
        if (old.name.isEmpty() && f.open(QIODevice::ReadOnly)) {
            old.name = e;
            old.bytes = f.readAll();
            f.close();
        }
    }
    removeMarkers(dir);
    return old;
}

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// A line of a UTF-8 file in the database's Windows Turkish code page, a byte per letter, so
// that the layout's columns count letters. A letter the code page has no place for, or bytes
// that are not UTF-8, stop the run on that line.
QByteArray utf8ToCp1254(const QByteArray& raw) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(raw);
    if (decoder.hasError())
        throw ImportError(ImportError::Kind::NotText, 0,
                          QStringLiteral("dosya UTF-8 işaretiyle başlıyor ama bu satır geçerli "
                                         "UTF-8 değil"));
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char b = cp1254::encodeChar(c);
        if (b == '?' && c != QLatin1Char('?'))
            throw ImportError(ImportError::Kind::NotText, 0,
                              QStringLiteral("'%1' (U+%2) harfi veri tabanının Windows-1254 kod "
                                             "sayfasında yok")
                                  .arg(QString(c), QString::number(c.unicode(), 16)
                                                       .toUpper()
                                                       .rightJustified(4, QLatin1Char('0'))));
        out += b;
    }
    return out;
}

// Lines too short for the layout are skipped as the acceptance rule says; the count goes into
// the program's log so that a host file cut short does not pass unseen.
void logSkippedLines(const QString& path, const QString& what) {
    QFile log(app::DBPath() + QStringLiteral("Status.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString line =
        QStringLiteral("%1 Import %2 : %3\r\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                 QDir::toNativeSeparators(path), what);
    log.write(cp1254::encode(line));
}

void logShortLines(const QString& path, int count, int first) {
    logSkippedLines(path, QStringLiteral("%1 satır alan düzeninden kısa, atlandı (ilk: satır %2)")
                              .arg(count)
                              .arg(first));
}

bool writeMarker(const QDir& dir) {
    removeMarkers(dir);
    QFile f(dir.filePath(ImportEngine::markerName()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write("OK\r\n", 4) == 4 && f.flush();
}

// A host file can be read at all: a name, not "@", a file that opens.
bool fileUsable(const QString& fileName, QString* message) {
    if (fileName.isEmpty()) {
        *message = ImportEngine::kNoFileName;
        return false;
    }
    if (fileName == QLatin1String("@")) return false;
    const QString path = ImportEngine::resolveFile(fileName);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        *message = ImportEngine::kCannotOpen;
        return false;
    }
    return true;
}

// PLU rows in the table as the run's transaction sees them; -1 when they cannot be counted
// (the run's summary then says it does not know).
int countPlus(TKoraDM& dm) {
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PLUTABLE")) || !q.next()) return -1;
    return q.value(0).toInt();
}

// One file's lines into the store: the removals the mode asks for, then line by line.
class FileRun {
public:
    // The removals (a branch's PLUs in multi-file mode, the whole table for a rebuild) happen
    // here, in the run's own transaction, so that a run that does not complete leaves every PLU in
    // place.
    FileRun(TKoraDM& dm, const ImportSettings& s, int sube, quint32 impNo, bool multiFile,
            bool batch)
        : dm_(dm), s_(s), sube_(sube), impNo_(int(impNo)), store_(dm.transParamConnection()) {
        store_.setBatching(batch);
        if (multiFile) {
            store_.deleteBranch(sube_);
            store_.assumeEmpty(sube_);
        }
        if (s_.pluRefresh == 0 && sube_ == 0) {
            store_.deleteAll();
            store_.assumeEmpty(sube_);
        }
        if (s_.depKullan == 2) readTranslations();
        // Where the last configured field ends: a line that stops before it is short.
        for (int n = 0; n < 16; ++n)
            if (s_.stop[n] > 0)
                layoutEnd_ = std::max(layoutEnd_, std::max(s_.start[n], 1) + s_.stop[n] - 1);
    }

    int shortLines() const { return shortLines_; }
    int taken() const { return taken_; }  // lines used as an article or a deletion
    int deletedRows() const { return store_.deletedRows(); }
    int writtenRows() const { return store_.writtenRows(); }
    int firstShortLine() const { return firstShortLine_; }

    // Rows still held back are written; their failure names their own line.
    void flush() { store_.flush(); }

    void line(const QByteArray& raw, int lineNo) {
        // A host file is text in lines of at most the layout's width (two 16-bit numbers): a
        // longer line or a NUL byte is a file that is not what the host writes.
        if (raw.size() > kMaxLine)
            throw ImportError(ImportError::Kind::NotText, 0,
                              QStringLiteral("satır %1 bayt, bir import satırı için fazla uzun; "
                                             "dosya bozuk")
                                  .arg(raw.size()));
        if (raw.contains('\0'))
            throw ImportError(ImportError::Kind::NotText, 0,
                              QStringLiteral("satırda ikili veri (00h baytı) var; dosya bir metin "
                                             "dosyası değil"));
        store_.setLine(lineNo);
        ++running_;
        ImportLine line(s_, raw);
        const QString saleType = line.field(5);
        const int dept = line.department([this](int code) { return translate(code); });
        if (s_.cancelFieldConfigured() && line.cancels()) {
            deletion(line, dept);
            ++taken_;
        } else if (article(line, dept, saleType)) {
            ++taken_;
        } else if (raw.size() < layoutEnd_) {
            ++shortLines_;
            if (firstShortLine_ == 0) firstShortLine_ = lineNo;
        } else {
            ++otherTypeLines_;
            if (firstOtherTypeLine_ == 0) firstOtherTypeLine_ = lineNo;
        }
    }
    int otherTypeLines() const { return otherTypeLines_; }
    int firstOtherTypeLine() const { return firstOtherTypeLine_; }

private:
    void readTranslations() {
        // The first row of a code wins; a translated code is not translated again.
        DataSet& d = dm_.IBDEPBAGLA;
        if (!d.active()) d.open();
        for (d.first(); !d.eof(); d.next()) {
            const int from = d.asInt(QStringLiteral("DEPKODU"));
            if (!depMap_.contains(from))
                depMap_.insert(from, d.asInt(QStringLiteral("TRNDEPKODU")));
        }
        d.first();
    }
    int translate(int code) const { return depMap_.value(code, code); }

    void deletion(const ImportLine& line, int dept) {
        const qint32 n = line.whole(1);
        running_ = n;
        if (n <= 0) return;
        const QString pluNo = QString::number(n);
        if (!store_.deletedListed(sube_, pluNo)) store_.addDeleted(sube_, pluNo);
        // No row can hold a department outside the column's range.
        if (fitsSmall(dept)) store_.deletePlu({sube_, dept, n});
    }

    // False when the line's sale type is not taken.
    bool article(ImportLine& line, int dept, const QString& saleType) {
        if (!line.accepted(saleType)) return false;
        line.convert();
        if (s_.pluAutoFromFile) running_ = line.whole(1);
        if (!fitsInt(running_))
            throw ImportError(ImportError::Kind::OutOfRange, 1, QString::number(running_));
        // No scale knows a PLU 0: an empty or misplaced number field must not store one.
        if (running_ <= 0) throw ImportError(ImportError::Kind::ZeroPlu, 1, line.field(1));
        const PluImportStore::Key key{sube_, dept, running_};
        PluImportStore::Existing ex;
        if (s_.pluRefresh == 2) {
            if (fitsSmall(dept) && store_.find(key, &ex)) {
                const QString item = line.itemCode();
                const qint64 price = line.priceOnly();
                const QString name = line.text(9);
                if (ex.itemKod == item && ex.price == price && ex.name == name) return true;
                store_.updateNameBarcodePrice(key, item, price, name, impNo_);
                return true;
            }
            write(line.article(dept, saleType), key, nullptr);
            return true;
        }
        const ImportArticle a = line.article(dept, saleType);
        if (a.countedLine && !a.codeRead)
            throw ImportError(ImportError::Kind::NotDecimal, 16, a.codeText);
        if (!a.codeRead) {
            // Whether field 16 is needed depends on the row: read it first.
            write(a, key, store_.find(key, &ex) ? &ex : nullptr);
            return true;
        }
        store_.upsert(rowFor(a, key, nullptr), a, s_);
        return true;
    }

    // The line's values (counted or weighed, price, texts, dates) on a new row (ex null) or an
    // existing one.
    void write(const ImportArticle& a, const PluImportStore::Key& key,
               const PluImportStore::Existing* ex) {
        const PluImportStore::Row r = rowFor(a, key, ex);
        if (ex)
            store_.update(r);
        else
            store_.insert(r);
    }

    PluImportStore::Row rowFor(const ImportArticle& a, const PluImportStore::Key& key,
                               const PluImportStore::Existing* ex) {
        PluImportStore::Row r;
        r.key = key;
        r.itemKod = a.itemKod;
        r.price = a.price;
        // WEIGHT_MODE is only ever set to 1; a new row starts weighed.
        if (a.countedLine)
            r.weightMode = 1;
        else
            r.weightMode = ex ? ex->weightMode : QVariant(0);
        const bool counted =
            r.weightMode.isValid() && !r.weightMode.isNull() && r.weightMode.toInt() == 1;
        r.fixWeight = a.fixWeight;
        r.ishidaKind = a.ishidaKind;
        r.berkelKind = a.berkelKind;
        r.name = a.name;
        r.text2 = a.text2;
        r.text3 = a.text3;
        r.tarihTipi = a.tarihTipi;
        r.shelfLife = a.shelfLife;
        r.tare = a.tare;
        r.posFlag = a.posFlag;
        if (counted) {
            if (!a.codeRead) throw ImportError(ImportError::Kind::NotDecimal, 16, a.codeText);
            r.posBarkod = a.posBarkod;
            r.barType = s_.tarBarkTipi;
            r.posCode = s_.cntPosCode;
            r.futPlu = s_.futInt1;
        } else {
            r.posBarkod = ex ? ex->posBarkod : QVariant();
            r.barType = 1;
            r.posCode = s_.wgtPosCode;
            r.futPlu = s_.futInt2;
        }
        r.font1 = s_.pluNameFont;
        r.font2 = 3;
        r.font3 = 3;
        r.salesMes1 = salesMessage(s_.mesaj1, ex ? ex->salesMes1 : QVariant());
        r.salesMes2 = salesMessage(s_.mesaj2, ex ? ex->salesMes2 : QVariant());
        r.selected = impNo_;
        return r;
    }

    static QVariant salesMessage(int param, const QVariant& current) {
        if (param > 0) return param;
        return current.isNull() ? QVariant(0) : current;
    }

    TKoraDM& dm_;
    const ImportSettings& s_;
    const int sube_;
    const int impNo_;
    PluImportStore store_;
    QHash<int, int> depMap_;
    qint64 running_ = 0;
    int layoutEnd_ = 0;
    int taken_ = 0;
    int shortLines_ = 0;
    int firstShortLine_ = 0;
    int otherTypeLines_ = 0;  // a sale type the settings take neither as weighed nor counted
    int firstOtherTypeLine_ = 0;
};

}  // namespace

ImportEngine::ImportEngine(TKoraDM& dm) : dm_(dm) {}

const QString& ImportEngine::markerName() {
    static const QString name = QStringLiteral("ImportOK.txt");
    return name;
}

QString ImportEngine::resolveFile(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    if (!dir.exists()) return path;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return path;
}

ImportEngine::Result ImportEngine::run(int subeNum, const QString& fileName) {
    Result r;
    try {
        // Multi-file mode needs a branch and that branch's own file.
        VarParam param(dm_.IBTblParam);
        const bool multiFile = param.flag(QStringLiteral("MULTIFILEMODE"));
        if (multiFile) {
            if (subeNum == 0) {
                r.message = kNoBranch;
                return r;
            }
            // A branch whose file is missing is not touched at all.
            if (!fileUsable(fileName, &r.message)) return r;
        }
        // The run's import number, which marks the rows it wrote.
        r.impNo = drawImpNo ? drawImpNo() : QRandomGenerator::system()->bounded(30000u);
        // What other windows posted is saved along only when the user agrees; else the run
        // does not begin.
        if (!dm_.commitPoint(QStringLiteral("Dosyadan Import"))) return r;
        r.began = true;
        r.status = Status::Stopped;

        // The file itself.
        if (fileName.isEmpty()) {
            r.message = kNoFileName;
            return r;
        }
        if (fileName == QLatin1String("@")) return r;
        const QString path = resolveFile(fileName);
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
            r.message = kCannotOpen;
            return r;
        }
        // The host's marker file goes while the file is read; a run that does not complete puts the
        // old one back, so the host sees what it saw before.
        const QDir folder = QFileInfo(path).absoluteDir();
        const OldMarker oldMarker = takeMarkers(folder);
        // Not const: a file in UTF-8 is never read through the MS-DOS conversion.
        ImportSettings settings = ImportSettings::read(VarParam(dm_.IBTblParam));
        // Modes that empty a table first take an empty file for a fault of the host, not for
        // "no PLUs".
        const bool empties = multiFile || (settings.pluRefresh == 0 && subeNum == 0);

        int counter = 1;
        bool anyText = false;
        r.status = Status::Completed;
        // The table's rows before the run: what it added is told by the count after it.
        const int rowsBefore = countPlus(dm_);
        std::unique_ptr<FileRun> fileRun;
        try {
            fileRun =
                std::make_unique<FileRun>(dm_, settings, subeNum, r.impNo, multiFile, batchWrites);
            HostLineReader reader(file);
            QByteArray raw;
            bool utf8 = false;
            while (reader.next(&raw)) {
                // Windows tools start a UTF-8 file with a byte-order mark.
                if (counter == 1 && raw.startsWith(kUtf8Bom)) {
                    utf8 = true;
                    settings.asciiConv = false;
                    raw.remove(0, int(qstrlen(kUtf8Bom)));
                }
                if (!anyText && !raw.trimmed().isEmpty()) anyText = true;
                try {
                    if (utf8) raw = utf8ToCp1254(raw);
                    fileRun->line(raw, counter);
                } catch (ImportError& e) {
                    if (e.line() == 0) e.setLine(counter);
                    throw;
                } catch (const DbError& e) {
                    ImportError ie(ImportError::Kind::Database, 0, e.message());
                    ie.setLine(counter);
                    throw ie;
                }
                r.lines = counter;
                if (onLine) onLine(counter);
                ++counter;
                if (stopRequested && stopRequested()) {
                    r.status = Status::Aborted;
                    r.message = kAborted;
                    break;
                }
            }
            if (r.status == Status::Completed) fileRun->flush();
            if (file.error() != QFileDevice::NoError) {
                r.status = Status::Failed;
                r.message = QStringLiteral("%1: %2").arg(path, file.errorString());
            } else if (r.status == Status::Completed && empties && fileRun->taken() == 0) {
                // Emptying the table for a file without a single PLU line is never what the host
                // meant.
                r.status = Status::Failed;
                r.message =
                    (anyText ? kNoPluLines : kEmptyFile).arg(QDir::toNativeSeparators(path));
            }
        } catch (const ImportError& e) {
            // A row held back from an earlier line may be the first that fails; either way the
            // run is rolled back below.
            r.status = Status::Failed;
            r.message = e.message();
            r.lines = std::min(r.lines, e.line() - 1);
        } catch (const DbError& e) {
            // Before the first line (the removals, reading DEPBAGLA).
            r.status = Status::Failed;
            r.message = e.message();
        }
        // A statement that a stop request cancelled failed because of the stop: say so, not the
        // database's words for the cancel.
        if (r.status == Status::Failed && stopRequested && stopRequested()) {
            r.status = Status::Aborted;
            r.message = kAborted;
        }
        // The file is read: a run that did not complete changes nothing.
        file.close();
        if (r.status != Status::Completed) {
            fileRun.reset();
            abandon(&r);
            oldMarker.restore(folder);
            return r;
        }
        if (fileRun->shortLines() > 0) {
            r.shortLines = fileRun->shortLines();
            r.firstShortLine = fileRun->firstShortLine();
            logShortLines(path, r.shortLines, r.firstShortLine);
        }
        if (fileRun->otherTypeLines() > 0)
            logSkippedLines(path, QStringLiteral("%1 satırın satış tipi (alan 5) alınan tiplerden "
                                                 "değil, atlandı (ilk: satır %2)")
                                      .arg(fileRun->otherTypeLines())
                                      .arg(fileRun->firstOtherTypeLine()));
        // A new marker tells the host the file was taken.
        if (!writeMarker(folder)) {
            r.status = Status::Failed;
            r.message = QStringLiteral("%1 yazılamadı !").arg(folder.filePath(markerName()));
            abandon(&r);
            oldMarker.restore(folder);
        }
        if (r.status == Status::Completed) {
            // Added: the growth of the table plus what the run removed; every other row
            // written was an update (a PLU twice in one file is added once, updated once).
            const int rowsAfter = countPlus(dm_);
            r.deleted = fileRun->deletedRows();
            r.skipped = std::max(0, r.lines - fileRun->taken());
            if (rowsBefore >= 0 && rowsAfter >= 0) {
                r.added = std::max(0, rowsAfter - rowsBefore + r.deleted);
                r.updated = std::max(0, fileRun->writtenRows() - r.added);
            } else {
                r.added = r.updated = -1;
            }
        }
    } catch (const DbError& e) {
        // Reading the parameters, or the commit before the run.
        r.status = r.began ? Status::Failed : Status::Refused;
        r.message = e.message();
    }
    return r;
}

void ImportEngine::abandon(Result* r) {
    try {
        dm_.rollback();
    } catch (const DbError& e) {
        r->message =
            r->message.isEmpty() ? e.message() : r->message + QLatin1Char('\r') + e.message();
    }
}

bool ImportEngine::removeMarker(const QString& fileName) {
    const QString path = resolveFile(fileName);
    const QDir folder = QFileInfo(path).absoluteDir();
    removeMarkers(folder);
    return !QFileInfo::exists(folder.filePath(markerName()));
}
