#pragma once

#include <QString>
#include <QVector>

#include "status/ScaleHistory.h"

#include "comfiles/OlvadoFiles.h"

class TKoraDM;
class TTrnBase;
struct ScaleKey;
struct SendChoices;

// The runs' side of the scales' history: what a transfer did to each scale, as attempts, and
// writing them down. The transfers keep per scale what they did (ScaleResults); the history is
// written from here, on the main thread, when a family's run or a one-scale operation ends.
namespace scaleattempts {

// "plu", with "+deletions" and "+messages" when the sending carries them.
QString sendingOperation(const SendChoices& choices);

// One attempt per scale the transfer turned to, in that order: ok unless it failed in the run
// or a quiet probe missed it; the records it was to get and those it acknowledged; the error
// line shown for it (or a plain one).
QVector<status::Attempt> ofTransfer(const TTrnBase& t, const QString& operation, const QString& by);

// The one attempt of a one-scale operation whose outcome the operation itself tells (the totals
// read): on `scale`, the scale the transfer served.
status::Attempt ofServedScale(const TTrnBase& t, const ScaleKey& scale, const QString& operation,
                              const QString& by, bool ok);

// The attempts of one run of the serial link program over `scales` (NETWORK.DEF's order), from
// its Olvado.Results in the comms folder. A scale the file has no line for failed: the program
// did not start or did not get to it.
QVector<status::Attempt> ofSerialRun(const QVector<SerialLinkScale>& scales,
                                     const QString& commsFolder, const QString& operation,
                                     const QString& by);

// The attempts of a totals read by the serial link program over the NETWORK.DEF the comms
// folder holds (a totals read does not write one: the last one written stands): one per AC/BC
// 3000 scale it lists (an Astra ignores the request), found in NETPARAM by its port and machine
// number (`selected` first when several match), ok with the report lines read, from
// Olvado.Results. `selected`, the scale the read was asked of, failed when the file does not list
// it.
QVector<status::Attempt> ofSerialTotals(TKoraDM& dm, const QString& commsFolder,
                                        const status::ScaleId& selected, const QString& by);

// The Avery Berkel run serves all its scales with one command file: one attempt per scale of
// the kind with the run's outcome (the comms program reports nothing back per scale).
QVector<status::Attempt> ofAveryRun(TKoraDM& dm, bool ok, const QString& operation,
                                    const QString& by);

// Hands the attempts to the history's writer and returns at once: a thread of its own writes
// them through a connection of its own, committed apart from the run, so that they stay when the
// run rolls its work back and the run never waits for the history's commit. The history is
// trimmed after [Status] KeepDays= at most once an hour per database. Nothing to write: nothing
// happens.
void record(const TKoraDM& dm, const QVector<status::Attempt>& attempts);

// Waits until every attempt handed to record() is written (or failed); a failure is shown here,
// on the calling thread, and changes nothing of the runs. Whoever reads the history or ends the
// program calls it first. False when a write failed since the last call.
bool flush();

// While set, every attempt record() writes is also appended to *sink (the summary of an
// unattended run); null ends it.
void collectInto(QVector<status::Attempt>* sink);

}  // namespace scaleattempts
