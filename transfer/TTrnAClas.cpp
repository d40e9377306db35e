/*
 * Drives ACLAS scales over UDP. Every step is one command datagram sent by SendCmd, which waits in
 * short slices for an answer, marks the scale as failed in the run, or clears its NOTSEND mark
 * when it answers again. RunSend works branch by branch: sendBranch either opens every scale and
 * then streams the PLU file record by record to all of them, or hands each scale to serveScale.
 * serveScale sends the fixed sequence from commands 0 and 1 to the closing command 13. SendKeys
 * and SendFonts are one-scale operations. One UDP socket is kept across the commands to a scale
 * and dropped on close or failure.
 */
#include "transfer/TTrnAClas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/AClasRecords.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/PluRows.h"
#include "transfer/ScaleEncoding.h"
#include "transfer/StagingFile.h"
#include "ui/Messages.h"

TTrnAClas::TTrnAClas(const KoraContext& context, TransferSettings settings, TransferView* view,
                     TransferClock* clock)
    : TTrnBase(Family::AClas, context, std::move(settings), view, clock),
      CodeA(aclas::AccessCodeA()),
      CodeB(aclas::AccessCodeB()) {
    ScalePort = aclas::kPort;
}

TTrnAClas::~TTrnAClas() = default;

bool TTrnAClas::waitForAnswer() {
    // In slices, so that a stop request ends the wait for a silent scale at once.
    constexpr int kSliceMs = 100;
    // Waits at most udpReplyMs in slices of 100 ms and checks stopRequested() before each slice:
    // with 250 ms the slices are 100, 100 and 50.
    for (int left = clock_->udpReplyMs; left > 0; left -= kSliceMs) {
        if (stopRequested()) return false;
        if (udp_->waitForReadyRead(qMin(left, kSliceMs))) return true;
        // A timeout or an unknown error only ends the slice. Any other socket error ends the wait
        // with no answer.
        if (udp_->error() != QAbstractSocket::SocketTimeoutError &&
            udp_->error() != QAbstractSocket::UnknownSocketError)
            return false;
    }
    return false;
}

bool TTrnAClas::takeAnswer() {
    // The answer's bytes are not looked at: one read takes it.
    char answer[16];
    // readDatagram returns -1 when nothing can be read. A longer datagram is still taken off the
    // socket, truncated to the 16-byte buffer.
    return udp_->readDatagram(answer, sizeof answer) >= 0;
}

bool TTrnAClas::SendCmd(const ScaleKey& key, int index, const QByteArray& dataIn, bool close,
                        int block) {
    const ScaleRow scale = scaleRow(key);
    if (stopRequested()) {
        // Nothing more goes out; what the scale did not confirm keeps it marked.
        Closing = true;
        results_.noteError(scale.key.id(), QStringLiteral("gönderim durduruldu"));
        failScale(key);
        udp_.reset();
        return false;
    }
    showScale(scale);
    // A PLU file is hundreds of commands to one scale: its address is read once.
    if (scale.IP != targetIp_) {
        targetIp_ = scale.IP;
        target_ = QHostAddress(enc::ScaleHost(scale.IP));
    }
    const QHostAddress& target = target_;
    if (!udp_) udp_ = std::make_unique<QUdpSocket>();
    // An empty payload goes out as a single zero byte. A command with that payload is the only
    // kind that needs no answer.
    const QByteArray data = dataIn.isEmpty() ? QByteArray(1, '\0') : dataIn;
    const bool needsReply = data != QByteArray(1, '\0');
    // Only the opening command carries the time.
    const QByteArray datagram = aclas::Datagram(
        aclas::Command(index, CodeA, CodeB, index == 0 ? clock_->now() : QDateTime(), block), data);
    bool ok = false, replied = false;
    bool socketError = false;
    // Answers that arrived after an earlier wait ended are drained first, so they are not taken as
    // the answer to this datagram.
    while (udp_->state() == QAbstractSocket::BoundState && udp_->hasPendingDatagrams())
        udp_->receiveDatagram();  // late answers
    // A null address or a short write counts as a socket error: the scale is marked, but no
    // unreachable message is shown.
    if (target.isNull() || udp_->writeDatagram(datagram, target, ScalePort) != datagram.size()) {
        socketError = true;
    } else if (waitForAnswer() && takeAnswer()) {
        ok = replied = true;
    } else {
        // Without an answer, a zero-byte command still succeeds unless the socket itself reported
        // an error.
        socketError = udp_->error() != QAbstractSocket::SocketTimeoutError &&
                      udp_->error() != QAbstractSocket::UnknownSocketError;
        ok = !needsReply && !socketError;
    }
    if (!ok) {
        // A failure marks the scale and sets ErrorFlag. The unreachable text is shown only when
        // the wait timed out, not when the socket failed.
        failScale(key);
        ErrorFlag = true;
        if (!socketError)
            ShowError(scale.IP + QStringLiteral(" IP nolu teraziye ulaşılamıyor !"), true, key);
    } else if (replied && notSend(key) == 1 && !failedInRun(scale.key.id())) {
        // Only an answer shows the scale is back: a command without data succeeds unanswered
        // also when nothing listens, and must not clear the mark of a failed command before it.
        setNotSend(key, 0);
        ShowError(scaleLinePrefix(scale) + QStringLiteral(" teraziye ulaşıldı !"), true, key);
    }
    // A failure also drops the socket, so the next command starts from a fresh one.
    if (close || !ok) udp_.reset();
    return ok;
}

// --- RunSend ----------------------------------------------------------------------------------

bool TTrnAClas::RunSend() {
    return sendAllBranches([this](const QString& line) { LogSummary(line); });
}

void TTrnAClas::sendBranch(bool recordOrder, bool* failed) {
    const QVector<ScaleKey> scales = branchScales(true, false);
    // Record by record with more than one connection: the scales are served at once.
    const bool together = recordOrder && parallelLimit() > 1;
    int plus = 0;
    // Without parallel workers, the record order first opens every scale with command 0. The
    // written PLU file is streamed only if at least one of them answered.
    if (recordOrder && !together) {
        bool anyOk = false;
        for (const ScaleKey& k : scales)
            if (findScale(k) && SendCmd(k, 0, QByteArray(), false)) anyOk = true;
        plus = WritePluFile();
        if (anyOk) sendInRecordOrder(plus);
    } else {
        plus = WritePluFile();
    }
    // The summary for deleted PLUs here always reports zero.
    const QString deleted = settings_.SendDeleted ? QStringLiteral("+ 0 silinen PLU") : QString();
    const auto log = [this](const QString& line) { LogSummary(line); };
    // In record order, summarizeScales is given closeScale to end each scale's session.
    if (recordOrder && !together)
        summarizeScales(
            scales, plus, deleted, log, [this](const ScaleKey& k) { closeScale(k); }, failed);
    else
        serveEach(scales, plus, 0, deleted, log, failed, together);
}

void TTrnAClas::sendInRecordOrder(int plus) {
    // Record by record the PLU file goes to every unmarked scale of the branch.
    if (plus > 0) SendPluFile(ScaleKey(), false);
    for (const ScaleKey& k : branchScales(true, true))
        if (findScale(k)) SendMessagesToScale(k);
}

void TTrnAClas::serveInRecordOrder(const ScaleKey& k, int plus, int) {
    // A worker in record order opens its own scale with command 0 before it joins the shared
    // record stream.
    if (findScale(k) && SendCmd(k, 0, QByteArray(), false)) sendInRecordOrder(plus);
}

void TTrnAClas::serveScale(const ScaleKey& k, int plus, int) {
    if (!findScale(k)) return;
    // Commands 0 and 1 must both succeed. After them, the results of later commands are not
    // checked here, since SendCmd already marks the scale on any failure.
    if (!SendCmd(k, 0, QByteArray(), false) || !SendCmd(k, 1, QByteArray(), false)) return;
    // Command 2 goes only when deleted PLUs are to be sent.
    if (settings_.SendDeleted) SendCmd(k, 2, QByteArray(), false);
    SendCmd(k, 3, QByteArray(), false);
    SendCmd(k, 4, QByteArray(), false);
    SendMessagesToScale(k);
    for (int c = 5; c <= 10; ++c) SendCmd(k, c, QByteArray(), false);
    if (settings_.SendStoreInfo) {
        const QString address = branchData().magAdres;
        const QString name = branchData().magAdi;
        if (!address.isEmpty())
            SendCmd(k, 11, QByteArray(7, '\0') + cp1254::encode(address), false);
        if (!name.isEmpty()) SendCmd(k, 23, QByteArray(7, '\0') + cp1254::encode(name), false);
    }
    if (plus > 0) SendPluFile(k, true);
    // Command 13, with close set, ends the session and frees the socket.
    SendCmd(k, 13, QByteArray(), true);
}

void TTrnAClas::closeScale(const ScaleKey& k) {
    SendCmd(k, 13, QByteArray(), true);
}

std::unique_ptr<TTrnBase> TTrnAClas::makeWorker(TransferView* view) const {
    auto w = std::make_unique<TTrnAClas>(context_, settings_, view, clock_);
    // The access codes are copied from this object because they are public fields and may differ
    // from the ones the constructor reads.
    w->CodeA = CodeA;
    w->CodeB = CodeB;
    return w;
}

int TTrnAClas::WritePluFile() {
    return WritePluFileWith(
        [](const PluRow& plu, enc::Fit* fit) { return aclas::PluRecord(plu.fields(), fit); },
        aclas::kPluRecordSize);
}

bool TTrnAClas::SendPluFile(const ScaleKey& scale, bool onlyThis) {
    view_->setGauge(0, TransferView::GaugeColor::Blue);
    view_->setMessage(QStringLiteral("Plu bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    // onlyThis overrides the run's record order, so the file goes to `scale` alone.
    const bool recordOrder = recordOrder_ && !onlyThis;
    const QVector<ScaleKey> targets = pluTargets(recordOrder, scale);
    auto alive = [&](const ScaleKey& k) { return inRun(k); };
    auto failAlive = [&]() { failInRun(targets); };
    QFile file(PluFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosyaya ulaşılamıyor !"));
        failAlive();
        return false;
    }
    const int lineSize = aclas::kPluRecordSize + 2;
    // max counts only whole fixed-size lines, so a partial tail is not counted: a 200-byte file
    // with 66-byte lines gives 3.
    const int max = static_cast<int>(file.size() / lineSize);
    view_->setGaugeMax(max);
    noteToSend(targets, max);
    for (const ScaleKey& k : targets)
        if (findScale(k)) clearPending(k);
    QByteArray held[4];
    int count = 0, progress = 0, inDatagram = 0;
    bool ok = true, incomplete = false;
    int turn = 0;
    while (!Closing && !file.atEnd()) {
        view_->processEvents();
        if (Closing) break;
        // In record order each record waits for its turn through awaitRecord. A false result stops
        // the whole transfer through Closing.
        if (recordOrder && !awaitRecord(1, ++turn)) {
            Closing = true;
            break;
        }
        // Records are read as fixed 66-byte lines: a record may hold the bytes 0A and 0D (a shelf
        // life of 13 days is 0D 00), which a reader by line ends would split.
        QByteArray line = file.read(lineSize);
        if (line.size() < lineSize && file.error() != QFileDevice::NoError) {
            msg::show(file.fileName() + QStringLiteral(" adlı dosya okunamıyor !"));
            incomplete = true;
            break;
        }
        // A short or badly ended line is logged and skipped. incomplete then marks every target
        // still in the run once the loop ends.
        if (line.size() != lineSize || !line.endsWith("\r\n")) {
            LogStatus(QStringLiteral("PLU bilgisinde hata var !") + QString::number(progress + 1),
                      DateTimeHeader());
            incomplete = true;
            continue;
        }
        line.chop(2);
        // Records collect in a ring of four slots, and their concatenation is the payload of
        // command 15.
        held[count % 4] = line;
        ++count;
        ++inDatagram;
        const QByteArray joined = held[0] + held[1] + held[2] + held[3];
        if (recordOrder) {
            // A scale that fails drops out (marked); the others keep receiving.
            bool someAlive = false;
            for (const ScaleKey& k : targets) {
                if (!alive(k)) continue;
                if ((count % 4 == 0 || max - count == max % 4) &&
                    !SendCmd(k, 0, QByteArray(), false))
                    continue;
                if (!SendCmd(k, 15, joined, false)) continue;
                noteRecordSent(k.id());
                noteBatchAcknowledged(k);
                if (count == max - 1 && !SendCmd(k, 0, QByteArray(), false)) continue;
                someAlive = true;
            }
            if (!someAlive) {
                ok = false;
                break;
            }
        } else if (count % 4 == 0 || count == max) {
            if (!SendCmd(scale, 15, joined, false)) {
                ok = false;
                break;
            }
            noteRecordSent(scale.id(), inDatagram);
            noteBatchAcknowledged(scale);
            inDatagram = 0;
            for (QByteArray& s : held) s.clear();
        }
        view_->setProgress(++progress);
        setWorkText(progress, max);
    }
    if (recordOrder) leaveRecords(1);
    // count below max means the loop ended early because of a stop, a failure or a bad line, so
    // the targets still in the run are marked.
    if (incomplete || count < max) {
        failAlive();
        ok = false;
    }
    return ok;
}

void TTrnAClas::SendMessagesToScale(const ScaleKey& scale) {
    if (!settings_.SendMessages) return;
    const BranchData& d = branchData();
    // All messages with the same type and number are joined into one text.
    auto text = [&d](int tip, int number) {
        QString t;
        for (const BranchData::Message& m : d.messages)
            if (m.MESAJTIP == tip && m.KODU == number) t += m.MESAJ;
        return t;
    };
    const QByteArray first = aclas::MessageData(1, text(1, 1));
    // Command 16 carries message 1 of type 1. If it fails, the numbered messages are not sent.
    if (!first.isEmpty() && !SendCmd(scale, 16, first, false)) return;
    for (int n = 1; n <= 99; ++n) {
        const QByteArray data = aclas::MessageData(n, text(2, n));
        // Numbers whose data is empty are skipped. A failed command 14 does not stop the loop.
        if (data.isEmpty()) continue;
        SendCmd(scale, 14, data, false);
    }
}

void TTrnAClas::SendKeys(const ScaleKey& scale) {
    // Without a group or machine code there is no key layout to send, so the transfer just closes.
    if (settings_.GroupCode == 0 && settings_.MachineCode == 0) {
        Close();
        return;
    }
    view_->setGauge(84, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Tuş bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    // Keys 1 to 756 are packed into three blocks, which go out as commands 17, 18 and 19.
    const QMap<int, qint64> keys = machineKeys(1, 756);
    QByteArray blocks[3];
    for (int j = 1; j <= 3; ++j) {
        blocks[j - 1] = aclas::KeyBlock(keys, j);
        view_->setProgress(84);
    }
    if (SendCmd(scale, 0, QByteArray(), false) && SendCmd(scale, 1, QByteArray(), false)) {
        SendCmd(scale, 3, QByteArray(), false);
        SendCmd(scale, 4, QByteArray(), false);
        SendMessagesToScale(scale);
        for (int c : {5, 6, 7, 8, 9, 10, 12}) SendCmd(scale, c, QByteArray(), false);
        SendCmd(scale, 17, blocks[0], false);
        SendCmd(scale, 18, blocks[1], false);
        SendCmd(scale, 19, blocks[2], false);
        SendCmd(scale, 13, QByteArray(), true);
    }
    Close();
}

QString TTrnAClas::findFile(const QString& name) const {
    // A file in the working directory wins over one under MX100_Path. An empty MX100_Path skips
    // the second check.
    const QString here = QDir::current().filePath(name);
    if (QFileInfo::exists(here)) return here;
    const QString comms = context_.MX100_Path + name;
    if (!context_.MX100_Path.isEmpty() && QFileInfo::exists(comms)) return comms;
    return QString();
}

void TTrnAClas::sendFontFile(const ScaleKey& scale, const QString& name, int command) {
    const QString path = findFile(name);
    if (path.isEmpty()) {
        msg::show(name + QStringLiteral(" adlı dosya bulunamıyor !"));
        return;
    }
    view_->setMessage(name + QStringLiteral(" dosyası gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        msg::show(name + QStringLiteral(" adlı dosya bulunamıyor !"));
        return;
    }
    // The file goes out in 256-byte chunks, numbered upward from the file's first block number,
    // which SendCmd puts into the command.
    int block = aclas::FirstFontBlock(name);
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(256);
        if (chunk.isEmpty()) break;
        SendCmd(scale, command, chunk, false, block);
        ++block;
    }
}

void TTrnAClas::SendFonts(const ScaleKey& scale) {
    sendFonts(scale);
    publishScales();
}

void TTrnAClas::sendFonts(const ScaleKey& scale) {
    // Only the first font file must exist beforehand. A missing later file is reported and
    // skipped.
    if (findFile(QStringLiteral("8x16.fnt")).isEmpty()) {
        msg::show(QStringLiteral("8x16.fnt adlı dosya bulunamıyor !"));
        return;
    }
    view_->setGauge(100, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Font bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    // Commands 30 and 31 open the font session. Command 38 closes it and frees the socket.
    if (!SendCmd(scale, 30, QByteArray(), false) || !SendCmd(scale, 31, QByteArray(), false))
        return;
    SendCmd(scale, 32, QByteArray(), false);
    const struct {
        const char* name;
        int command, gauge;
    } files[] = {{"8x16.fnt", 33, 10},
                 {"8x24.fnt", 34, 30},
                 {"16x32.fnt", 35, 50},
                 {"12x24.fnt", 36, 70},
                 {"8h16.fnt", 37, 90}};
    for (const auto& f : files) {
        view_->setProgress(f.gauge);
        sendFontFile(scale, QLatin1String(f.name), f.command);
    }
    SendCmd(scale, 38, QByteArray(), true);
}
