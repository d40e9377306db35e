/*
 * Shows a fixed about box: a standard icon, the maker's lines, a framed panel naming the scales
 * the program controls, and one default button that closes it by accepting.
 */
#include "admin/windows/TFormAbout.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "admin/windows/WindowSupport.h"

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Program hakkında"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ImgLogo"));
    // The picture is the style's own computer icon drawn at 64 by 64 pixels, so no image file has
    // to ship with the program.
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    // Each string becomes its own centred label, stacked in the order written here.
    for (const QString& line : {QStringLiteral("Tarvik"), QStringLiteral("Ekin Yazılım"),
                                QStringLiteral("Örnek Mah. Terazi Sok. No:1  İstanbul"),
                                QStringLiteral("Tel : (0212) 000 00 00")})
        layout->addWidget(new QLabel(line, this), 0, Qt::AlignHCenter);
    auto* panel = new QGroupBox(this);
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(new QLabel(QStringLiteral("Ishida Ac4000/Bc4000 , Ac3000/Bc3000"), panel));
    pl->addWidget(
        new QLabel(QStringLiteral("Astra Pole ve XT terazileri için kontrol programı"), panel));
    layout->addWidget(panel);
    BtnTamam = winsupport::toolButton(this, "BtnTamam", QStringLiteral("&Tamam"));
    // As the default button, Tamam also answers the Enter key, and either way the dialog ends
    // through accept.
    BtnTamam->setDefault(true);
    connect(BtnTamam, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(BtnTamam, 0, Qt::AlignHCenter);
    // Placed over the parent window rather than the desktop.
    winsupport::centreOn(this, parent);
}
