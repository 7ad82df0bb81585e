// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QString>

#include <functional>
#include <map>
#include <string>

namespace vdx {

class MirrorListModel;

// The main window's mirror list as shown: the rows of MirrorListModel, and
// on those whose volume is mounted now a drive icon and a tool tip naming
// where. Other rows show exactly what the list model gives.
class MountedMirrorMarks final : public QIdentityProxyModel {
    Q_OBJECT

public:
    // tipFor makes the tool tip of a mark from the mount point, as plain text.
    MountedMirrorMarks(MirrorListModel& list, std::function<QString(const QString& mountPoint)> tipFor,
                       QObject* parent = nullptr);

    // Mirror name (code-page bytes) -> where its volume is mounted. Touches
    // the view only when the marks change; returns whether they did.
    bool setMarks(std::map<std::string, QString> mountPoints);
    const std::map<std::string, QString>& marks() const { return m_mountPoints; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const QString* mountPointAt(int row) const;

    MirrorListModel& m_list;
    std::function<QString(const QString&)> m_tipFor;
    std::map<std::string, QString> m_mountPoints;
    QIcon m_icon;
    QIcon m_blank;  // the room of an icon, for unmarked rows beside marked ones
};

}  // namespace vdx
