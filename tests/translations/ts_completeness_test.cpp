// Reads the refreshed .ts files (see refresh_ts.cmake) and fails on every
// text that a language lacks, leaves unfinished or translates with other
// placeholders than its source.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <set>
#include <string>

namespace {

struct Message {
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

struct TsFile {
    QString language;
    std::map<std::string, Message> messages;  // by ID
};

// Pulls the file through a stream reader and collects its messages by ID. A file that cannot be
// opened records a failure and comes back empty. If an ID occurs twice, the later texts replace
// the earlier ones.
TsFile readTs(const QString &path) {
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return ts;
    }
    QXmlStreamReader xml(&file);
    // Carried from one element to the next: source and translation have no ID of their own and
    // belong to the message element read before them.
    std::string id;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString().toStdString();
            EXPECT_FALSE(id.empty()) << path.toStdString() << ": a message without an ID";
            // Creates the entry at once, so a message lacking both child elements still reaches
            // the checks with empty texts.
            ts.messages[id];
        } else if (name == QLatin1String("source")) {
            ts.messages[id].source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            Message &message = ts.messages[id];
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // A translation may contain elements of its own, such as plural forms; their text is
            // joined instead of raising a read error.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // A syntax error also ends the loop, and without this check a broken file would pass for a
    // short one.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return ts;
}

// "%@" and "%1".."%99", sorted, so that order may change between languages.
std::multiset<QString> placeholders(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("%(@|\\d{1,2})"));
    // Repeats count: "%1 of %1" gives two entries, so a translation that uses "%1" once differs.
    std::multiset<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

const char *const kLanguages[] = {"en", "de"};

QString refreshedPath(const char *language) {
    return QDir(QStringLiteral(MP3MILL_REFRESHED_TS_DIR)).filePath(QStringLiteral("mp3mill_%1.ts").arg(QLatin1String(language)));
}

TEST(TsFiles, EveryLanguageHasAFinishedTranslationOfEveryText) {
    std::map<std::string, TsFile> files;
    for (const char *language : kLanguages) files[language] = readTs(refreshedPath(language));
    const TsFile &english = files["en"];
    // With no English messages, the comparisons below would have nothing to measure the other
    // language against.
    ASSERT_FALSE(english.messages.empty());

    for (const auto &[language, ts] : files) {
        SCOPED_TRACE("mp3mill_" + language + ".ts");
        // A prefix is enough, so "de_DE" is accepted for "de".
        EXPECT_TRUE(ts.language.startsWith(QLatin1String(language.c_str()))) << ts.language.toStdString();
        for (const auto &[id, message] : ts.messages) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(english.messages.count(id)) << "not in the English file";
            EXPECT_TRUE(message.type.isEmpty()) << "marked " << message.type.toStdString()
                                                << " (translate it, then clear the mark)";
            EXPECT_FALSE(message.translation.isEmpty()) << "no translation";
            EXPECT_FALSE(message.source.isEmpty()) << "no source text (a //% comment before the qtTrId call)";
            EXPECT_EQ(placeholders(message.translation), placeholders(message.source))
                << message.translation.toStdString();
            // The English file says what the code says.
            if (language == "en") {
                EXPECT_EQ(message.translation, message.source) << "an English text that is not its source";
            }
        }
        // The loop above finds IDs that English lacks; this one finds English IDs that the
        // language lacks. Together they demand equal sets.
        for (const auto &entry : english.messages) EXPECT_TRUE(ts.messages.count(entry.first)) << entry.first << " missing";
    }
}

}  // namespace
