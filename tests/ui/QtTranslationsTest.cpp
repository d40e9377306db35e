/*
 * Checks that the translator returned by qttr::install gives Qt's standard buttons Turkish texts.
 * It covers message boxes built by msg::makeBox and the Qt-drawn file dialog. The fixture installs
 * the translator before each test, then removes and deletes it afterwards, so each test sees the
 * catalogue only while it runs. Button texts are compared without their '&' shortcut markers.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "ui/windows/MessageBoxes.h"
#include "ui/windows/QtTranslations.h"

namespace {

// Qt's catalogue installed for one test, taken away afterwards.
class QtTranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        translator = qttr::install(*QCoreApplication::instance());
        // A null translator means no catalogue was found. The message names the folder that was
        // searched, and the ASSERT keeps the test body from running.
        ASSERT_NE(translator, nullptr) << "no qtbase_tr.qm in " << qttr::folder().toStdString();
    }
    void TearDown() override {
        // The translator is removed from the application before it is deleted, so the application
        // never holds a pointer to freed memory.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    static QString plain(const QAbstractButton* b) {
        // Dropping '&' makes a text with a shortcut marker equal the plain word. A missing button
        // reads "(none)", so the failure names the case instead of dereferencing null.
        return b ? b->text().remove(QLatin1Char('&')) : QStringLiteral("(none)");
    }
    QTranslator* translator = nullptr;
};

}  // namespace

TEST_F(QtTranslationsTest, MessageBoxButtonsReadTurkish) {
    struct Case {
        msg::Buttons buttons;
        QList<QMessageBox::StandardButton> shown;
        QStringList texts;
    };
    const Case cases[] = {
        {msg::Buttons::Ok, {QMessageBox::Ok}, {"Tamam"}},
        {msg::Buttons::OkCancel, {QMessageBox::Ok, QMessageBox::Cancel}, {"Tamam", "İptal"}},
        {msg::Buttons::YesNo, {QMessageBox::Yes, QMessageBox::No}, {"Evet", "Hayır"}},
        {msg::Buttons::YesCancel, {QMessageBox::Yes, QMessageBox::Cancel}, {"Evet", "İptal"}},
        {msg::Buttons::YesNoCancel,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         {"Evet", "Hayır", "İptal"}},
    };
    for (const Case& c : cases) {
        const auto box =
            msg::makeBox(QStringLiteral("Soru"), msg::Kind::Question, c.buttons, QString());
        // The count is checked first because an extra button would go unnoticed by the per-button
        // loop. int(c.buttons) tags each failure with its case.
        EXPECT_EQ(box->buttons().size(), c.shown.size()) << int(c.buttons);
        for (int i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(plain(box->button(c.shown[i])), c.texts[i]) << int(c.buttons);
    }
}

TEST_F(QtTranslationsTest, FileDialogReadsTurkish) {
    QFileDialog d(nullptr, QStringLiteral("Dosya"));
    // A native dialog has no QDialogButtonBox child for findChild to return.
    d.setOption(QFileDialog::DontUseNativeDialog);
    const auto* box = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(plain(box->button(QDialogButtonBox::Cancel)), "İptal");
}
