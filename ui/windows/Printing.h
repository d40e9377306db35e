#pragma once

#include <QString>
#include <functional>

#include "ui/ReportLayout.h"

class QPagedPaintDevice;
class QWidget;

// Print and print preview of documents. Headless runs (see ui/Messages.h) render the same pages
// to a PDF file instead, write "PRINT: <path>" to standard error and remember the path.
namespace printing {

// Paints the whole document on the device; returns the number of pages (0 = failed).
using Painter = std::function<int(QPagedPaintDevice*)>;

// The print preview, from which the user prints. False when nothing could be shown or written.
bool preview(const Painter& painter, const QString& title, QWidget* parent);
bool preview(const report::Document& doc, QWidget* parent);

// The printer dialog, then printing.
bool print(const Painter& painter, const QString& title, QWidget* parent);
bool print(const report::Document& doc, QWidget* parent);

// Where headless runs write the PDF (default: "<temp folder>/tarvik-print.pdf").
void setPdfPath(const QString& path);
QString pdfPath();
// The PDF written last by a headless run; empty when none.
QString lastPdf();

}  // namespace printing
