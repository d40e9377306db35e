/*
 * Shows the Status.log file from the context's MX100_Path in a read-only, unwrapped memo on a
 * single tab, and lets the user empty that file. Nothing is read until TSStatusShow is called; it
 * selects the tab and reads the file again each time. ctx_ is held by reference, so the folder is
 * taken when the page is shown, not when the view is built.
 */
#include "scale/windows/TLogView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "scale/StatusLog.h"
#include "ui/Messages.h"

TLogView::TLogView(const KoraContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("GrpBoxLogs"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TSStatus = new QWidget(PageControl1);
    TSStatus->setObjectName(QStringLiteral("TSStatus"));
    auto* page = new QVBoxLayout(TSStatus);
    StatusMemo = new QPlainTextEdit(TSStatus);
    StatusMemo->setObjectName(QStringLiteral("StatusMemo"));
    StatusMemo->setReadOnly(true);
    StatusMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StatusMemo->setAccessibleName(QStringLiteral("Status.log"));
    page->addWidget(StatusMemo, 1);
    BitBtn5 = new QPushButton(QStringLiteral("Dosyayi (Status.Log) temizle"), TSStatus);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    page->addWidget(BitBtn5, 0, Qt::AlignLeft);
    PageControl1->addTab(TSStatus, QStringLiteral("Status.log"));
    layout->addWidget(PageControl1);
    connect(BitBtn5, &QPushButton::clicked, this, &TLogView::BitBtn5Click);
}

void TLogView::TSStatusShow() {
    PageControl1->setCurrentWidget(TSStatus);
    StatusMemo->clear();
    // The text as the file holds it, CR LF after each line.
    StatusMemo->setPlainText(statuslog::read(ctx_.MX100_Path));
}

void TLogView::BitBtn5Click() {
    StatusMemo->clear();
    // The memo is emptied even if clearing the file fails, so the memo can show nothing while the
    // file still has text; the next TSStatusShow reads it again.
    if (!statuslog::clear(ctx_.MX100_Path)) msg::error(statuslog::clearFailedMessage());
}
