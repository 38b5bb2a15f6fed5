#include "platform/qt/qt_localization.h"

#include <QFile>
#include <QTextStream>

#include "platform/qt/app_images.h"

namespace platform::qt {

namespace {

QString tablePath(const QString &language) {
    return QStringLiteral(":/mp3mill/strings/%1.strings").arg(language);
}

QString unescape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == u'n' ? QChar(u'\n') : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

bool QtLocalization::hasTable(const QString &language) {
    initResources();
    return !language.isEmpty() && QFile::exists(tablePath(language));
}

std::unordered_map<std::string, std::string> QtLocalization::loadTable(const QString &language) {
    initResources();
    std::unordered_map<std::string, std::string> table;
    QFile file(tablePath(language));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return table;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescape(line.mid(equals + 1).trimmed());
        if (!key.isEmpty()) table[key.toStdString()] = value.toStdString();
    }
    return table;
}

QtLocalization::QtLocalization(const QLocale &locale) : locale_(locale), language_(QStringLiteral("en")) {
    for (const QString &tag : locale.uiLanguages()) {
        const QString language = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (hasTable(language)) {
            language_ = language;
            break;
        }
    }
    table_ = loadTable(language_);
}

std::string QtLocalization::localizedString(const std::string &key) {
    auto found = table_.find(key);
    return found != table_.end() ? found->second : key;
}

QString QtLocalization::text(const std::string &key) { return QString::fromStdString(localizedString(key)); }

std::string QtLocalization::uppercaseWithCurrentLocale(const std::string &text) {
    return locale_.toUpper(QString::fromStdString(text)).toStdString();
}

}  // namespace platform::qt
