#include "seriallink/OlvadoFlow.h"

#include "seriallink/AcBcOperations.h"
#include "seriallink/AstraOperations.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/NetworkDef.h"
#include "seriallink/OlvadoIni.h"
#include "seriallink/TextNumbers.h"

OlvadoFlow::OlvadoFlow(QString folder, SerialLine& port, Clock& clock, OlvadoView& view,
                       Timings timings)
    : folder_(std::move(folder)),
      port_(port),
      clock_(clock),
      view_(view),
      timings_(timings),
      session_(port_, clock_, view_, timings_, state_) {}

void OlvadoFlow::ReadIniFile() {
    divisor_ = OlvadoIni::ReadIniFile(folder_);
}

int OlvadoFlow::RunAllScales() {
    view_.setLineFrameVisible(true);
    if (!NetworkDef::ReadNetworkDef(folder_, scales_)) {
        LinkSession::error(QStringLiteral("NETWORK.DEF Bulunamadı."));
        return NoNetworkDef;
    }
    try {
        for (const ScaleEntry& scale : scales_) {
            if (scale.kind == ScaleEntry::Empty) continue;
            view_.showScale(scale);
            view_.processEvents();

            QString why;
            const QString device = FolderFiles::portDevice(folder_, scale.port);
            if (!port_.open(device, scale.settings, &why)) {
                LinkSession::error(
                    QStringLiteral("COM%1: (%2) açılamadı: %3\nİşlem Durduruluyor...")
                        .arg(scale.port)
                        .arg(device, why));
                return PortNotOpened;
            }
            view_.setCtsLamp(port_.cts() == SerialLine::Cts::High);

            if (!CommandTable::LoadCommandFile(folder_, commands_)) {
                port_.close();
                LinkSession::error(
                    QStringLiteral("Komut Dosyası 'Kora.Cmd' Bulunamadı.\nİşlem Durduruluyor..."));
                return NoCommandFile;
            }
            view_.setLoadingVisible(false);

            if (scale.kind == ScaleEntry::AcBc3000) {
                AcBcOperations acbc(session_, folder_, divisor_);
                if (acbc.Make_AcBc_HandShake()) {
                    SendAcBcCommands(scale);
                } else {
                    state_.failed = true;
                    LinkSession::error(
                        QStringLiteral("Terazi ile HandShake yapılamadı.\nİşlem bu terazi grubu "
                                       "için sonklandırılıyor."));
                }
            } else {
                SendAstraCommands(scale);
            }

            commands_.clear();
            port_.close();
            view_.setCtsLamp(false);
            view_.setLineFrameVisible(false);
        }
    } catch (const StopRequested&) {
        port_.close();
        return NotDelivered;
    }
    if (state_.errorCode != 0 && state_.errorCode != 999)
        LinkSession::error(QStringLiteral("Program Hata yüzünden sonlandı. Hata Kodu :") +
                           textnum::str(state_.errorCode));
    return state_.failed || state_.errorCode != 0 ? NotDelivered : Delivered;
}

void OlvadoFlow::beginRow(int row) {
    session_.waitWhilePaused();
    view_.setProgress(row, commands_.rowCount());
    session_.pump();
}

void OlvadoFlow::SendAcBcCommands(const ScaleEntry& scale) {
    view_.setButtons(false, true, true);
    AcBcOperations acbc(session_, folder_, divisor_);
    const bool urtc = scale.description.startsWith(QLatin1String("URTC"));
    for (int row = 1; row <= commands_.rowCount(); ++row) {
        beginRow(row);
        const QStringList& r = commands_.row(row - 1);
        const QString command = r.at(0).toUpper();
        const long long field1 = textnum::whole(textnum::val(r.at(1)));
        if (command == QLatin1String("APL")) {
            if (field1 != scale.department) continue;
            if (acbc.AcBcSendPlu(r, urtc) != 0) {
                state_.errorCode = 201;
                state_.failed = true;
                break;
            }
        } else if (command == QLatin1String("PDU")) {
            if (field1 != scale.machine) continue;
            if (acbc.AcBcSendPreset(r) != 0) {
                state_.errorCode = 301;
                state_.failed = true;
                break;
            }
        } else if (command == QLatin1String("GETTOTALS")) {
            view_.setProgressFramesVisible(false);
            acbc.AcBcGetTotals();
        }
    }
    acbc.close();
}

void OlvadoFlow::SendAstraCommands(const ScaleEntry& scale) {
    view_.setButtons(false, true, true);
    AstraOperations astra(session_, textnum::trimSpaces(scale.description), divisor_);
    enum class Mode { None, Plu, Preset } mode = Mode::None;
    bool pluFailed = true;
    for (int row = 1; row <= commands_.rowCount(); ++row) {
        beginRow(row);
        const QStringList& r = commands_.row(row - 1);
        const QString command = r.at(0).toUpper();
        const long long field1 = textnum::whole(textnum::val(r.at(1)));
        if (command == QLatin1String("APL")) {
            if (field1 != scale.department) continue;
            if (mode != Mode::Plu && astra.AstraQuery('I')) mode = Mode::Plu;
            if (mode == Mode::Plu) pluFailed = astra.AstraSendPlu(r) != 0;
            if (pluFailed) break;
        } else if (command == QLatin1String("PDU")) {
            if (field1 != scale.machine) continue;
            if (mode != Mode::Preset) {
                astra.AstraQuery('P');
                mode = Mode::Preset;
            }
            if (astra.AstraSendPreset(r) != 0) break;
        }
    }
    if (mode != Mode::None) astra.AstraEndOfTrans();
}

void OlvadoFlow::Command1_Click() {
    session_.resume();
}
void OlvadoFlow::Command2_Click() {
    session_.pause();
}
void OlvadoFlow::Command3_Click() {
    state_.stop = true;
}
void OlvadoFlow::Command4_Click() {
    state_.cancel = true;
}
void OlvadoFlow::Timer2_Timer() {
    session_.countdownTick();
}
