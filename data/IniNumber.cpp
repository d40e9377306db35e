/*
 * Reads whole-number settings from an ini file with a range check and falls back to the caller's
 * default. number() finds the file, reads the raw value and tests it with wholeInRange. A refused
 * value is reported once per file, section, key and value, with the text that refusedMessage
 * builds.
 */
#include "data/IniNumber.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include "data/AppSettings.h"
#include "ui/Messages.h"

namespace ini {

bool wholeInRange(const QString& text, int min, int max, int* value) {
    bool ok = false;
    // The text is read as 64 bits, so a value past int's range, such as 99999999999, is refused by
    // the range test instead of being wrapped; `value` is left untouched on refusal.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max) return false;
    *value = static_cast<int>(v);
    return true;
}

QString refusedMessage(const QString& file, const QString& section, const QString& key,
                       const QString& value, int min, int max, int used) {
    return QStringLiteral(
               "%1: [%2] %3=%4 geçerli değil (%5 ile %6 arasında bir tam sayı "
               "olmalı); %7 kullanılıyor.")
        .arg(file, section, key, value, QString::number(min), QString::number(max),
             QString::number(used));
}

int number(const QString& section, const QString& key, int defaultValue, int min, int max,
           const QString& fileName) {
    const QString file = fileName.isEmpty() ? app::iniFileName() : fileName;
    // A missing file gives the default without any message.
    if (!QFileInfo::exists(file)) return defaultValue;
    const QVariant raw = QSettings(file, QSettings::IniFormat).value(section + '/' + key);
    // "1, 2" reads as a list: its text as it stands in the file.
    const QString text = raw.typeId() == QMetaType::QStringList
                             ? raw.toStringList().join(QStringLiteral(", "))
                             : raw.toString();
    if (text.trimmed().isEmpty()) return defaultValue;
    int value = 0;
    if (wholeInRange(text, min, max, &value)) return value;
    // Once per run and value: the same key is read by every sending of the run.
    static QMutex mutex;
    // The set is only touched under the mutex, and the warning is shown after the lock is
    // released.
    static QSet<QString> told;
    {
        QMutexLocker lock(&mutex);
        const QString id = file + '\n' + section + '\n' + key + '\n' + text;
        if (told.contains(id)) return defaultValue;
        told.insert(id);
    }
    msg::warning(refusedMessage(file, section, key, text.trimmed(), min, max, defaultValue));
    return defaultValue;
}

}  // namespace ini
