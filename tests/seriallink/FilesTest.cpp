/*
 * Tests for the readers of the serial link's folder files: NETWORK.DEF scale records into a
 * ScaleTable of 16 slots, the DIV3000 divisor of OLVADO.INI, the quoted fields of the command
 * file, the COM-to-device map of Olvado.Ports and port setting texts. The helpers build
 * NETWORK.DEF text as the scale program writes it and put bytes on disk. Parsing rules are checked
 * on texts handed straight to the parse functions, while the file-level readers are checked in
 * temporary folders, with and without the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "seriallink/CommandTable.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/NetworkDef.h"
#include "seriallink/OlvadoIni.h"
#include "seriallink/PortSettings.h"

namespace {

// A record line as the scale program writes it into NETWORK.DEF.
QByteArray record(int n, const char* type, const char* port, int machine,
                  const char* desc = "Terazi") {
    // The Settings field carries trailing spaces inside its brackets and the description is padded
    // to 30 characters, so the tests see how the parser trims one and keeps the other.
    return QString(
               "#%1 Type:[%2] AsynPort:[%3] Settings:[9600,N,8,1    ] AttachedDep:[1] "
               "Machine:[%4] Desc:[%5] Div:[0000] DSwitch:[H]")
        .arg(n)
        .arg(type)
        .arg(port)
        .arg(machine)
        .arg(QString(desc).leftJustified(30))
        .toLatin1();
}

QByteArray file(const QList<QByteArray>& records) {
    QByteArray out;
    // Each record sits between lines holding only a space, with CRLF endings, so the parser must
    // pass over lines that are not records.
    for (const QByteArray& r : records) out += " \r\n" + r + "\r\n \r\n";
    return out;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(NetworkDef, RecordsOneAndThree) {
    // Record numbers are 1-based: record 1 lands in slot 0 and record 3 in slot 2, and slot 1,
    // named by no record, stays Empty.
    const ScaleTable t = NetworkDef::parse(
        file({record(1, "AC/BC", "01", 1, "urtc kasa"), record(3, "Astra", "02", 3, "")}));
    EXPECT_EQ(t[0].kind, ScaleEntry::AcBc3000);
    EXPECT_EQ(t[0].port, 1);
    EXPECT_EQ(t[0].settings, "9600,N,8,1");
    EXPECT_EQ(t[0].department, 1);
    EXPECT_EQ(t[0].machine, 1);
    EXPECT_EQ(t[0].description,
              QString("URTC KASA").leftJustified(30));  // the line is read upper case
    EXPECT_EQ(t[1].kind, ScaleEntry::Empty);
    EXPECT_EQ(t[2].kind, ScaleEntry::Astra);
    EXPECT_EQ(t[2].port, 2);
    EXPECT_EQ(t[2].machine, 3);
    for (int i = 3; i < 16; ++i) EXPECT_EQ(t[i].kind, ScaleEntry::Empty) << i;
}

// Each case is a single record that must be left out entirely: ports 00 and 36, an unknown type,
// record numbers 0 and 17 outside 1 to 16, a missing marker, or no markers at all.
TEST(NetworkDef, SkippedRecords) {
    struct Case {
        QByteArray line;
        const char* why;
    } cases[] = {
        {record(1, "AC/BC", "36", 1), "port 36"},
        {record(1, "AC/BC", "00", 1), "port 00"},
        {record(1, "Avery", "01", 1), "unknown type"},
        {record(17, "AC/BC", "01", 1), "record 17"},
        {record(0, "AC/BC", "01", 1), "record 0"},
        {record(1, "AC/BC", "01", 1).replace("Machine:", "Mach:"), "marker missing"},
        {"#1 garbage", "no markers"},
    };
    for (const Case& c : cases) {
        QStringList unserved;
        const ScaleTable t = NetworkDef::parse(file({c.line}), &unserved);
        for (const ScaleEntry& e : t) EXPECT_EQ(e.kind, ScaleEntry::Empty) << c.why;
        // Every record left out is named, so the run can say it and fail.
        EXPECT_EQ(unserved.size(), 1) << c.why;
    }
}

// Ports 01 through 35 are accepted, including the edges 01 and 35 and the values around 17, while
// 36 is refused in the test above.
TEST(NetworkDef, EveryPortTheMachineDialogOffersIsServed) {
    for (const char* port : {"01", "16", "17", "18", "35"}) {
        QStringList unserved;
        const ScaleTable t = NetworkDef::parse(file({record(1, "AC/BC", port, 1)}), &unserved);
        EXPECT_EQ(t[0].kind, ScaleEntry::AcBc3000) << port;
        EXPECT_EQ(t[0].port, QByteArray(port).toInt());
        EXPECT_TRUE(unserved.isEmpty());
    }
}

// Record 12 appears twice and the second one wins: slot 11 holds Astra, port 16, machine 12.
// Record 16 shows two-digit record numbers reach slot 15.
TEST(NetworkDef, LaterLineOverwritesAndTwoDigitNumbers) {
    const ScaleTable t =
        NetworkDef::parse(file({record(12, "AC/BC", "05", 7), record(12, "Astra", "16", 12),
                                record(16, "AC/BC", "10", 2)}));
    EXPECT_EQ(t[11].kind, ScaleEntry::Astra);
    EXPECT_EQ(t[11].port, 16);
    EXPECT_EQ(t[11].machine, 12);
    EXPECT_EQ(t[15].port, 10);
}

TEST(NetworkDef, MissingFileAndCaseOfName) {
    QTemporaryDir dir;
    ScaleTable t{};
    // Without the file the reader reports failure; a lower-case network.def is then found, so the
    // file name's case does not matter.
    EXPECT_FALSE(NetworkDef::ReadNetworkDef(dir.path(), t));
    write(dir.filePath("network.def"), file({record(2, "Astra", "04", 5)}));
    ASSERT_TRUE(NetworkDef::ReadNetworkDef(dir.path(), t));
    EXPECT_EQ(t[1].port, 4);
}

// The divisor falls back to 1 when the key is missing, zero, negative or written in lower case.
// Text after the digits is ignored, and only six characters are read, so 1234567 gives 123456.
TEST(OlvadoIni, Divisor) {
    struct Case {
        const char* text;
        int divisor;
    } cases[] = {
        {"DBASEPATH=C:\\K\r\nMX100PATH=C:\\MX100\r\nDIV3000=1\r\n", 1},
        {"DIV3000=0\r\n", 1},
        {"DIV3000=-4\r\n", 1},
        {"DIV3000=3\r\n", 3},
        {"DIV3000=100   x\r\n", 100},
        {"DIV3000=1234567\r\n", 123456},  // six characters are read
        {"div3000=5\r\n", 1},
        {"", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(OlvadoIni::parseDivisor(c.text), c.divisor) << c.text;
    QTemporaryDir dir;
    // Without an OLVADO.INI the file reader gives the same default of 1.
    EXPECT_EQ(OlvadoIni::ReadIniFile(dir.path()), 1);
    write(dir.filePath("OLVADO.INI"), "DIV3000=10\r\n");
    EXPECT_EQ(OlvadoIni::ReadIniFile(dir.path()), 10);
}

// A field ends only where a comma is followed by a quote. So "A,B" stays whole, an unquoted first
// field like plain is kept, and the line's last field stays empty in every row here.
TEST(CommandTable, Splitting) {
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"\"APL\",\"3\",\"000042\"", {"APL", "3"}},
        {"\"GETTOTALS\",\"PLU\"", {"GETTOTALS"}},
        {"\"A,B\",\"C\",\"D\"", {"A,B", "C"}},  // a comma not followed by a quote stays inside
        {"\"\",\"x\",\"\",\"y\"", {"", "x", ""}},
        {"no quotes at all", {}},
        {"", {}},
        {"plain,\"q\",\"r", {"plain", "q"}},
    };
    for (const Case& c : cases) {
        const QStringList f = CommandTable::splitLine(QString::fromLatin1(c.line));
        // splitLine always returns kFields entries, padding the ones it did not fill with empty
        // strings.
        ASSERT_EQ(f.size(), CommandTable::kFields);
        EXPECT_EQ(f.mid(0, c.fields.size()), c.fields) << c.line;
        for (int i = c.fields.size(); i < f.size(); ++i) EXPECT_TRUE(f[i].isEmpty()) << c.line;
    }
    QString many;
    for (int i = 0; i < 50; ++i) many += QString("\"%1\",").arg(i);
    const QStringList f = CommandTable::splitLine(many + "\"end\"");
    // Of 50 quoted fields only the first 40 are kept, so the list is cut rather than grown; f[39]
    // is the fortieth field, "39".
    EXPECT_EQ(f.size(), 40);
    EXPECT_EQ(f[39], "39");
}

TEST(CommandTable, FileRowsAndCodePage) {
    QTemporaryDir dir;
    CommandTable t;
    // Loading fails without the file; the file is then written under the name KORA.CMD.
    EXPECT_FALSE(CommandTable::LoadCommandFile(dir.path(), t));
    write(dir.filePath("KORA.CMD"),
          "\"APL\",\"1\",\"000001\",\" \xDE"
          "EKER\",\"\"\r\n\r\n\"GETTOTALS\",\"PLU\"\r\n");
    ASSERT_TRUE(CommandTable::LoadCommandFile(dir.path(), t));
    // The blank line between the two rows still counts as a row, with an empty first field, giving
    // three rows.
    ASSERT_EQ(t.rowCount(), 3);
    // The single non-ASCII byte in the file is read through a code page, and the result is
    // expected to be the text shown.
    EXPECT_EQ(t.row(0)[3], QString::fromUtf8(" ŞEKER"));
    EXPECT_EQ(t.row(1)[0], "");
    EXPECT_EQ(t.row(2)[0], "GETTOTALS");
}

TEST(FolderFiles, PortDevices) {
    QTemporaryDir dir;
    // Without Olvado.Ports, COM n maps to /dev/ttyS(n-1), so COM16 gives /dev/ttyS15.
    EXPECT_EQ(FolderFiles::portDevice(dir.path(), 1), "/dev/ttyS0");
    // Keys are matched regardless of case and with spaces trimmed, and an empty value such as
    // COM2= falls back to the default device.
    write(dir.filePath("Olvado.Ports"), "COM1=/dev/ttyUSB0\r\ncom3 = /dev/pts/7\r\nCOM2=\r\n");
    EXPECT_EQ(FolderFiles::portDevice(dir.path(), 1), "/dev/ttyUSB0");
    EXPECT_EQ(FolderFiles::portDevice(dir.path(), 3), "/dev/pts/7");
    EXPECT_EQ(FolderFiles::portDevice(dir.path(), 2), "/dev/ttyS1");
    EXPECT_EQ(FolderFiles::portDevice(dir.path(), 16), "/dev/ttyS15");
}

TEST(PortSettings, Texts) {
    PortSettings s;
    // Parity is accepted in either case and stored upper case, and two stop bits are held as 20.
    // The bad texts cover an empty text, a missing field, an unknown parity, 9 data bits, a
    // non-numeric baud and 3 stop bits.
    ASSERT_TRUE(PortSettings::parse("9600,N,8,1", s));
    EXPECT_EQ(s.baud, 9600);
    ASSERT_TRUE(PortSettings::parse("57600,e,7,2", s));
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 20);
    for (const char* bad : {"", "9600", "9600,X,8,1", "9600,N,9,1", "abc,N,8,1", "9600,N,8,3"})
        EXPECT_FALSE(PortSettings::parse(bad, s)) << bad;
}
