#pragma once

#include <QString>
#include <QVector>
#include <initializer_list>

// The machine types a NETPARAM row names in MAKTIPI, in one table: what every program decides by
// a type number (its family, captions, key layout and the operations its scales support) is read
// from here.
namespace machinetypes {

// How the scales of a type are served.
enum class Family {
    AcBc4000,     // network, Ishida AC/BC 4000 frames
    AstraXT,      // network, Astra XT frames
    AClas,        // network, AClas frames
    SerialLink,   // through the serial link program (NETWORK.DEF)
    AveryBerkel,  // through the Avery Berkel comms program (NETWORK.CTL)
};

// The layout of the key editor a type's scales get.
enum class KeyLayout { AcBc3000, Ac4000, Bc4000, Astra, AClas };

struct MachineType {
    int number;  // MAKTIPI
    Family family;
    KeyLayout keys;            // Avery Berkel has no editor of its own and takes the AClas one
    const char* caption;       // the administration program's tree and group dialog
    const char* scaleCaption;  // the scale program's group text
    const char* serialName;    // the Type of a NETWORK.DEF record; null off the serial link
    int defaultPort;           // a new machine's port; 0 where its dialog asks for it
    bool producer;             // may run the producer program (PROD_EPROM), as an AC 4000 can
    bool totals;               // totals read over the network; the date and now buttons with it
    bool date;                 // the date button sends the date
    bool fonts;                // the date button sends the Turkish fonts
};

// Every type, by number from 0.
const QVector<MachineType>& all();
// The row of a type; null for a number no type has.
const MachineType* find(int number);
bool isFamily(int number, Family family);

// The type numbers of the families or key layouts, ascending.
QVector<int> numbers(std::initializer_list<Family> families);
QVector<int> numbers(KeyLayout keys);
// Numbers as the list of an SQL IN: "2, 4, 5".
QString sqlList(const QVector<int>& numbers);

// The captions of a type; "<number + 1>- Tanımsız tip" for a number no type has.
QString caption(int number);
QString scaleCaption(int number);

}  // namespace machinetypes
