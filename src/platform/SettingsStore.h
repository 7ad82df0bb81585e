#pragma once

#include <QString>

namespace vdx {

// Per-user text values addressed by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value, or defaultValue when there is none.
    virtual QString text(const QString& application, const QString& section, const QString& key,
                         const QString& defaultValue) const = 0;
    virtual void setText(const QString& application, const QString& section, const QString& key,
                         const QString& value) = 0;
};

// QSettings of organisation "Vellumdex" and the given application; the
// section is the group.
class QtSettingsStore final : public SettingsStore {
public:
    QString text(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) const override;
    void setText(const QString& application, const QString& section, const QString& key,
                 const QString& value) override;
};

}  // namespace vdx
