/*
 * Holds the fixed table of machine types and answers lookups by type number, family or key layout.
 * find() indexes the table by position. Every other lookup therefore depends on each row's number
 * equalling its index, as it does for rows 0 to 7. Numbers that no type has get a generated
 * caption.
 */
#include "data/MachineTypes.h"

#include <QStringList>

namespace machinetypes {

namespace {

// Captions count from 1, so type 9 gives "10- Tanımsız tip".
QString unknownCaption(int number) {
    return QStringLiteral("%1- Tanımsız tip").arg(number + 1);
}

}  // namespace

// Built once on the first call; the returned reference stays valid for the run.
const QVector<MachineType>& all() {
    using F = Family;
    using K = KeyLayout;
    // One line a type: the table reads across.
    // clang-format off
    static const QVector<MachineType> types = {
        // number, family, keys, caption, scale caption, serial name, port, producer, totals, date, fonts
        {0, F::AcBc4000,    K::Ac4000,   "1- Ishida Ac4000",   "1- Ishida Ac4000",   nullptr, 4031,  true,  true,  false, false},
        {1, F::AcBc4000,    K::Bc4000,   "2- Ishida Bc4000",   "2- Ishida Bc4000",   nullptr, 7061,  false, true,  false, false},
        {2, F::SerialLink,  K::Astra,    "3- Ishida Astra",    "3- Ishida Astra",    "Astra", 0,     false, false, false, false},
        {3, F::AstraXT,     K::Astra,    "4- Ishida Astra XT", "4- Ishida Astra XT", nullptr, 50021, false, true,  true,  false},
        {4, F::SerialLink,  K::AcBc3000, "5- Ishida Ac3000",   "5- Ishida Ac3000",   "AC/BC", 0,     false, false, false, false},
        {5, F::SerialLink,  K::AcBc3000, "6- Ishida Bc3000",   "6- Ishida Bc3000",   "AC/BC", 0,     false, false, false, false},
        {6, F::AClas,       K::AClas,    "7- AClas LS2",       "7- AClas",           nullptr, 5001,  false, false, false, true},
        {7, F::AveryBerkel, K::AClas,    "8- Avery Berkel",    "8- Avery Berkel",    nullptr, 5001,  false, false, false, false},
    };
    // clang-format on
    return types;
}

const MachineType* find(int number) {
    const QVector<MachineType>& types = all();
    // Negative numbers and numbers past the last row give null, which isFamily() and the caption
    // functions both handle.
    return number >= 0 && number < types.size() ? &types[number] : nullptr;
}

bool isFamily(int number, Family family) {
    const MachineType* t = find(number);
    return t && t->family == family;
}

QVector<int> numbers(std::initializer_list<Family> families) {
    QVector<int> out;
    // Types are walked in table order, so the result ascends: {SerialLink} gives 2, 4, 5, and a
    // family named twice adds its numbers twice.
    for (const MachineType& t : all())
        for (Family f : families)
            if (t.family == f) out << t.number;
    return out;
}

QVector<int> numbers(KeyLayout keys) {
    QVector<int> out;
    for (const MachineType& t : all())
        if (t.keys == keys) out << t.number;
    return out;
}

QString sqlList(const QVector<int>& numbers) {
    QStringList out;
    // An empty vector gives an empty text.
    for (int n : numbers) out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

QString caption(int number) {
    const MachineType* t = find(number);
    // Captions are stored as UTF-8 literals.
    return t ? QString::fromUtf8(t->caption) : unknownCaption(number);
}

QString scaleCaption(int number) {
    const MachineType* t = find(number);
    return t ? QString::fromUtf8(t->scaleCaption) : unknownCaption(number);
}

}  // namespace machinetypes
