// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MountedMirrorMarks.h"

#include "catalogue/MirrorListModel.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>

namespace vdx {

// Lays a drive icon and a tool tip over rows of a mirror list and passes the other roles through.
// setMarks replaces the whole map of mount points and announces it; data then looks the row's name
// up through mountPointAt whenever a view asks, so no mark is cached per row. The list is held by
// reference and must outlive the use of this model.
MountedMirrorMarks::MountedMirrorMarks(MirrorListModel& list, std::function<QString(const QString&)> tipFor,
                                       QObject* parent)
    : QIdentityProxyModel(parent), m_list(list), m_tipFor(std::move(tipFor)),
      m_icon(QIcon::fromTheme(QStringLiteral("drive-removable-media"),
                              QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)))
{
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap blank(side, side);
    blank.fill(Qt::transparent);
    m_blank = QIcon(blank);
    setSourceModel(&list);
}

bool MountedMirrorMarks::setMarks(std::map<std::string, QString> mountPoints)
{
    if (mountPoints == m_mountPoints)
        return false;
    m_mountPoints = std::move(mountPoints);
    // An empty model has no first row to name. The whole range is announced, since the first mark
    // set or the last one removed also switches the blank icon of unmarked rows.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, Qt::ToolTipRole});
    return true;
}

// Proxy and source rows are the same number here, so row needs no mapping. The pointer leads into
// m_mountPoints and must not be kept past the next setMarks.
const QString* MountedMirrorMarks::mountPointAt(int row) const
{
    if (row < 0 || row >= m_list.count())
        return nullptr;
    const auto mark = m_mountPoints.find(m_list.nameAt(row));
    return mark == m_mountPoints.end() ? nullptr : &mark->second;
}

QVariant MountedMirrorMarks::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole || role == Qt::ToolTipRole) {
        if (const QString* mountPoint = index.isValid() ? mountPointAt(index.row()) : nullptr) {
            if (role == Qt::DecorationRole)
                return m_icon;
            // A path may hold "<" or "&"; the view reads a tip as rich text.
            return Qt::convertFromPlainText(m_tipFor(*mountPoint), Qt::WhiteSpaceNormal);
        }
        // Names of unmarked mirrors stand in line with the marked ones.
        if (role == Qt::DecorationRole && !m_mountPoints.empty())
            return m_blank;
    }
    return QIdentityProxyModel::data(index, role);
}

}  // namespace vdx
