// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "platform/DesignedForm.h"

#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

#include <cmath>

namespace vdx {

namespace {

// Converts sizes and mouse positions from pixels to twips for m_geometry, and m_geometry's
// rectangles back to pixels for the list, splitter, tree and status line. eventFilter is the way
// in: a resize of the central widget goes to layOutControls, mouse moves go to handleMouseMove,
// and both call applyGeometry. The layout state lives in m_geometry, so a change there shows on
// screen only after applyGeometry has run.
int ButtonState(Qt::MouseButtons buttons)
{
    int state = 0;
    if (buttons & Qt::LeftButton)
        state += kLeftButton;
    if (buttons & Qt::RightButton)
        state += kRightButton;
    if (buttons & Qt::MiddleButton)
        state += kMiddleButton;
    return state;
}

}  // namespace

WindowExtent MainWindow::extent() const
{
    const TwipsScale twips = ScreenScale(*this);
    const QSize outer = frameGeometry().size();
    const QSize inner = centralWidget()->size();
    return {int(std::lround(twips.xToTwips(outer.width()))), int(std::lround(twips.yToTwips(outer.height()))),
            int(std::lround(twips.xToTwips(inner.width()))),
            int(std::lround(twips.yToTwips(inner.height())))};
}

void MainWindow::layOutControls()
{
    // A minimized window has no useful size to lay out, so the last layout stays.
    if (isMinimized())
        return;
    const std::optional<int> widenTo = m_geometry.layOut(extent());
    applyGeometry();
    if (widenTo) {
        // The window frame lies outside the widget's own width.
        const int frame = frameGeometry().width() - width();
        // 1440 twips make an inch. At 96 dpi a width of 7210 twips is 480.67 pixels; rounding up
        // to 481 keeps the window from ending up narrower than asked.
        const int outer = int(std::ceil(*widenTo * ScreenScale(*this).dpiX / 1440));
        resize(outer - frame, height());
    }
}

void MainWindow::applyGeometry()
{
    const TwipsScale twips = ScreenScale(*this);
    m_list->setGeometry(twips.toPixels(m_geometry.list()));
    m_splitter->setGeometry(twips.toPixels(m_geometry.splitter()));
    m_splitter->setFrameShape(m_geometry.splitterBorder() ? QFrame::Box : QFrame::NoFrame);
    m_tree->setGeometry(twips.toPixels(m_geometry.tree()));
    m_status->setGeometry(twips.toPixels(m_geometry.status()));
}

double MainWindow::xInTwips(const QWidget* control, const QWidget* receiver, const QMouseEvent& event) const
{
    // The event counts from the receiver's edge, the geometry from the control's. A viewport 1
    // pixel inside its view turns 10 into 11; for the splitter both are the same widget and
    // nothing is added.
    const double x = event.position().x() + receiver->mapTo(control, QPoint(0, 0)).x();
    return ScreenScale(*this).xToTwips(x);
}

void MainWindow::handleMouseMove(QObject* watched, const QMouseEvent& event)
{
    const int buttons = ButtonState(event.buttons());
    if (watched == m_splitter)
        m_geometry.splitterMouseMove(buttons, xInTwips(m_splitter, m_splitter, event), extent());
    else if (watched == m_list->viewport())
        m_geometry.listMouseMove(buttons, xInTwips(m_list, m_list->viewport(), event), extent());
    else if (watched == m_tree->viewport())
        m_geometry.treeMouseMove(buttons, xInTwips(m_tree, m_tree->viewport(), event), extent());
    else
        return;
    applyGeometry();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == centralWidget())
            layOutControls();
        break;
    case QEvent::MouseMove:
        handleMouseMove(watched, static_cast<const QMouseEvent&>(*event));
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_splitter) {
            m_geometry.splitterMouseUp();
            applyGeometry();
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_list->viewport()) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            // An exact comparison: a right press while the left button is held gives the sum of
            // both and opens no menu.
            if (ButtonState(mouse.buttons()) == kRightButton) {
                // The menu's commands act on the entry that was clicked.
                chooseEntryAt(mouse.position().toPoint());
                m_toolsMenu->popup(mouse.globalPosition().toPoint());
                // Keeps the press from the list view, which has already had its entry chosen
                // above.
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == m_list->viewport() &&
            static_cast<const QMouseEvent&>(*event).button() == Qt::LeftButton)
            showCurrentMirrorTree();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace vdx
