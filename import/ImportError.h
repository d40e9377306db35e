#pragma once

#include <QString>
#include <stdexcept>

// What stops an import run: a field that cannot be read as the number its rule asks for, a value
// outside its column's range, a negative price, weight or tare, a text that is not in the
// Turkish code pages, or a database error on a row. The text names the line, the field and what
// could not be read.
class ImportError : public std::runtime_error {
public:
    enum class Kind {
        NotWhole,
        NotDecimal,
        OutOfRange,
        Negative,
        NotTurkishText,
        NotText,
        NotDigits,        // a code (barcode) with a character that is not a digit
        TooManyDecimals,  // a price with more than two decimals
        ZeroPlu,          // a PLU number of 0 (or less)
        Database
    };

    ImportError(Kind kind, int field, QString text)
        : std::runtime_error("import error"), kind_(kind), field_(field), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    int field() const { return field_; }  // 1 to 16; 0 for the whole line or a database error
    const QString& text() const { return text_; }  // the field as read, or the database's words
    int line() const { return line_; }
    void setLine(int line) { line_ = line; }

    // "Satır 7, alan 1 (PLU no): '1.234.567' geçerli bir tam sayı değil !"
    QString message() const;

    static QString fieldName(int field);

private:
    Kind kind_;
    int field_;
    QString text_;
    int line_ = 0;
};
