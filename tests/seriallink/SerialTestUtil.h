#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include "seriallink/CommandTable.h"

// Helpers shared by the serial link tests.
namespace serialtest {

inline QString dataDir() {
    return QString::fromLocal8Bit(qgetenv("TARVIK_TEST_DATA")) + "/seriallink";
}

// name -> frame bytes from golden_frames.txt
inline QMap<QString, QByteArray> goldenFrames() {
    QMap<QString, QByteArray> m;
    QFile f(dataDir() + "/golden_frames.txt");
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            m.insert(QString::fromLatin1(parts[0]), QByteArray::fromHex(parts[1]));
    }
    return m;
}

// An APL line as the scale program writes it for the serial link (16 quoted values).
struct Apl {
    QString department = "1";
    QString plu = "000042";
    QString name = "ELMA";
    QString item = "";
    QString fixedWeight = "0";
    QString tare = "0";
    QString shelf = "007";
    QString price = "001250";
    QString mode = "T";
    QString label = "1";
    QString sales = "00";

    QString line() const {
        const QString n = " " + name.leftJustified(23, ' ', true);
        const QStringList v = {"APL", department, plu,   n,    " " + item, "V",   fixedWeight, "V",
                               tare,  shelf,      price, mode, label,      sales, " ",         " "};
        return "\"" + v.join("\",\"") + "\"";
    }
    QStringList row() const { return CommandTable::splitLine(line()); }
};

// A preset line for an AC/BC 3000 key: machine, sheet, key, function, content, empty.
inline QString pduAcBc(int machine, int sheet, int key, int function, int content) {
    return QString("\"PDU\",\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"\"")
        .arg(machine)
        .arg(sheet)
        .arg(key)
        .arg(function)
        .arg(content, 6, 10, QLatin1Char('0'));
}

// A preset line for an Astra key: machine, "10", position, function, "2", PLU, department,
// operator.
inline QString pduAstra(int machine, int position, int plu) {
    return QString("\"PDU\",\"%1\",\"10\",\"%2\",\"300\",\"2\",\"%3\",\"0\",\"0\"")
        .arg(machine)
        .arg(position)
        .arg(plu, 6, 10, QLatin1Char('0'));
}

// A record line of NETWORK.DEF as the scale program writes it.
inline QString networkRecord(int n, const QString& type, int port, int machine,
                             const QString& settings = "9600,N,8,1",
                             const QString& desc = "Terazi") {
    return QString(
               "#%1 Type:[%2] AsynPort:[%3] Settings:[%4    ] AttachedDep:[1] Machine:[%5] "
               "Desc:[%6] Div:[0000] DSwitch:[H]")
        .arg(n)
        .arg(type)
        .arg(port, 2, 10, QLatin1Char('0'))
        .arg(settings)
        .arg(machine)
        .arg(desc.leftJustified(30));
}

// Lines joined with CR LF, each record between lines holding one space as the writer does.
inline QByteArray networkDef(const QStringList& records) {
    QByteArray out;
    for (const QString& r : records) out += " \r\n" + r.toLatin1() + "\r\n \r\n";
    return out;
}

inline QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += l.toLatin1() + "\r\n";
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The simulated scale reads on its own thread: wait (boundedly) until it has taken in what the
// program already wrote before looking at its record.
inline bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(5);
    }
    return true;
}

inline QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

}  // namespace serialtest

// Readable failure output for Qt texts.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << b.toHex(' ').toStdString();
}
