/*
 * Tests report layout and printing. document(n) builds a three-column sales report: a group
 * header, n data rows, a group footer and a total. PDFs from writePdf are checked by counting page
 * objects. Errors must name the file. Preview and print run headless against a set PDF path, and a
 * failed print shows its error through the scripted message boxes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ui/Messages.h"
#include "ui/windows/Printing.h"
#include "ui/ReportLayout.h"

namespace {

report::Document document(int dataRows) {
    report::Document doc;
    doc.title = QStringLiteral("Satış raporu");
    doc.dateText = QStringLiteral("13.12.2026");
    doc.columns = {{QStringLiteral("PLU kodu"), 1, Qt::AlignRight},
                   {QStringLiteral("Tanımı"), 3, Qt::AlignLeft},
                   {QStringLiteral("Tutar"), 1.5, Qt::AlignRight}};
    doc.rows.append({report::Row::GroupHeader, {QStringLiteral("Tarih : 13.12.2026")}});
    for (int i = 0; i < dataRows; ++i)
        doc.rows.append({report::Row::Data,
                         {QString::number(i + 1), QStringLiteral("Ürün %1").arg(i + 1),
                          QStringLiteral("1.234,50 YTL")}});
    doc.rows.append(
        {report::Row::GroupFooter, {QString(), QString(), QStringLiteral("9.999,00 YTL")}});
    doc.rows.append({report::Row::Total, {QString(), QString(), QStringLiteral("9.999,00 YTL")}});
    return doc;
}

// Page objects of a PDF file (not the page tree).
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF")) return -1;
    // The lookahead skips "/Type /Pages", the page tree node, so only real pages count; -1 marks
    // an unreadable or non-PDF file.
    return int(
        QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

}  // namespace

TEST(ReportLayout, PagesFollowTheRows) {
    QTemporaryDir dir;
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {5, 1}, {200, 0}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("r%1.pdf").arg(c.rows));
        QString error;
        ASSERT_TRUE(report::writePdf(document(c.rows), path, &error)) << error.toStdString();
        const int pages = pdfPages(path);
        if (c.pages > 0)
            EXPECT_EQ(pages, c.pages) << c.rows;
        else
            EXPECT_GE(pages, 3) << c.rows;  // 200 rows of 9 points never fit on two A4 pages
    }
    EXPECT_EQ(report::pageText(2, 5), QStringLiteral("Sayfa 2 / 5"));
}

TEST(ReportLayout, UnwritablePdfNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/r.pdf"));
    QString error;
    // The "missing" subfolder is never created, so the write fails and leaves no file behind.
    EXPECT_FALSE(report::writePdf(document(3), path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("r.pdf"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Printing, HeadlessPreviewWritesThePdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.pdf"));
    // Setting the path makes the headless preview write there, and lastPdf reports it back; ten
    // rows still fit on one page.
    printing::setPdfPath(path);
    EXPECT_TRUE(printing::preview(document(10), nullptr));
    EXPECT_EQ(printing::lastPdf(), path);
    EXPECT_EQ(pdfPages(path), 1);

    // With no parent and Ok scripted, a failed print shows exactly one message, and that message
    // names p.pdf.
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
    printing::setPdfPath(dir.filePath(QStringLiteral("missing/p.pdf")));
    EXPECT_FALSE(printing::print(document(1), nullptr));
    ASSERT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(msg::shown().first().contains(QStringLiteral("p.pdf")));
    msg::clearScript();
    msg::clearShown();
    // An empty path clears the setting so it does not carry into later tests in this binary.
    printing::setPdfPath(QString());
}
