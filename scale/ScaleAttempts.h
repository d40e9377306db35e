#pragma once

#include <QString>
#include <QVector>

#include "status/ScaleHistory.h"

#include "comfiles/KoraComFiles.h"

class TKoraDM;
class TTrnBase;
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
// read): on the scale the transfer served.
status::Attempt ofServedScale(const TTrnBase& t, const QString& operation, const QString& by,
                              bool ok);

// The attempts of one run of the serial link program over `scales` (NETWORK.DEF's order), from
// its Olvado.Results in the comms folder. A scale the file has no line for failed: the program
// did not start or did not get to it.
QVector<status::Attempt> ofSerialRun(const QVector<SerialLinkScale>& scales,
                                     const QString& commsFolder, const QString& operation,
                                     const QString& by);

// The Avery Berkel run serves all its scales with one command file: one attempt per scale of
// the kind with the run's outcome (the comms program reports nothing back per scale).
QVector<status::Attempt> ofAveryRun(TKoraDM& dm, bool ok, const QString& operation,
                                    const QString& by);

// Writes the attempts through a connection of its own, committed at once, so that they stay
// when the run rolls its work back; trims the history after [Status] KeepDays=. A failure is
// shown and changes nothing of the run. Nothing to write: nothing happens.
void record(const TKoraDM& dm, const QVector<status::Attempt>& attempts);

// While set, every attempt record() writes is also appended to *sink (the summary of an
// unattended run); null ends it.
void collectInto(QVector<status::Attempt>* sink);

}  // namespace scaleattempts
