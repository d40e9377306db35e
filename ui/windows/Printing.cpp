/*
 * Prints documents through a Painter callback. Windowed runs use Qt's preview or printer dialog.
 * Headless runs render the same pages to a PDF at pdfPath and remember it for lastPdf. Report
 * documents are wrapped in a painter that calls report::paint.
 */
#include "ui/windows/Printing.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cstdio>

#include "ui/Messages.h"

namespace printing {
namespace {

QString& pathSetting() {
    static QString p;
    return p;
}

QString& last() {
    static QString l;
    return l;
}

bool toPdf(const Painter& painter, const QString& title) {
    const QString path = pdfPath();
    // Pages go to a ".part" file first. The real path is replaced only after painting succeeded,
    // so a failed run leaves any earlier PDF there untouched.
    const QString tmp = path + QStringLiteral(".part");
    int pages = 0;
    {
        QPdfWriter pdf(tmp);
        pdf.setResolution(300);
        pdf.setTitle(title);
        pages = painter(&pdf);
    }
    // QFile::rename does not overwrite, so an existing PDF is removed first. On any failure the
    // partial file is deleted.
    if (pages <= 0 || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        msg::error(QStringLiteral("Yazdırılamadı: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    last() = path;
    std::fprintf(stderr, "PRINT: %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stderr);
    return true;
}

Painter reportPainter(const report::Document& doc) {
    // The document is captured by value, so the painter stays usable after the caller's document
    // is gone.
    return [doc](QPagedPaintDevice* device) { return report::paint(doc, device); };
}

}  // namespace

void setPdfPath(const QString& path) {
    pathSetting() = path;
}

QString pdfPath() {
    if (!pathSetting().isEmpty()) return pathSetting();
    return QDir::temp().filePath(QStringLiteral("tarvik-print.pdf"));
}

QString lastPdf() {
    return last();
}

bool preview(const Painter& painter, const QString& title, QWidget* parent) {
    if (msg::headless()) return toPdf(painter, title);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    bool ok = true;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { ok = painter(p) > 0 && ok; });
    dialog.exec();
    return ok;
}

bool preview(const report::Document& doc, QWidget* parent) {
    return preview(reportPainter(doc), doc.title, parent);
}

bool print(const Painter& painter, const QString& title, QWidget* parent) {
    if (msg::headless()) return toPdf(painter, title);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (painter(&printer) <= 0) {
        msg::error(QStringLiteral("Yazdırılamadı: %1").arg(printer.printerName()));
        return false;
    }
    return true;
}

bool print(const report::Document& doc, QWidget* parent) {
    return print(reportPainter(doc), doc.title, parent);
}

}  // namespace printing
