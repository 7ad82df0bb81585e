#include "platform/SettingsStore.h"

#include <QSettings>

namespace vdx {

namespace {

QString Key(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

}  // namespace

QString QtSettingsStore::text(const QString& application, const QString& section, const QString& key,
                              const QString& defaultValue) const
{
    const QSettings settings(QStringLiteral("Vellumdex"), application);
    return settings.value(Key(section, key), defaultValue).toString();
}

void QtSettingsStore::setText(const QString& application, const QString& section, const QString& key,
                              const QString& value)
{
    QSettings settings(QStringLiteral("Vellumdex"), application);
    settings.setValue(Key(section, key), value);
}

}  // namespace vdx
