#include "platform/qt/qt_settings_store.h"

namespace platform::qt {

QtSettingsStore::QtSettingsStore(const QString &file)
    : settings_(file.isEmpty() ? std::make_unique<QSettings>()
                               : std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

std::optional<std::string> QtSettingsStore::value(const std::string &key) const {
    const QVariant stored = settings_->value(QString::fromStdString(key));
    if (!stored.isValid()) return std::nullopt;
    // Folders may hold bytes that are not UTF-8; they are kept as bytes.
    const QByteArray bytes = stored.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtSettingsStore::setValue(const std::string &key, const std::string &value) {
    // Text as text, so the file stays readable; bytes that are not UTF-8 (a
    // folder's name) as bytes.
    const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        settings_->setValue(QString::fromStdString(key), text);
    else
        settings_->setValue(QString::fromStdString(key), bytes);
}

}  // namespace platform::qt
