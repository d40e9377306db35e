/*
 * Keeps a window's size, position, maximised state, named splitters and named views' column widths
 * in QSettings. Each window gets a group named by its objectName, or by its class name when it has
 * none. restore and save use the same keys: "size", "pos", "maximized" and the subgroups
 * "splitters" and "columns". The file-wide keepOffscreen switch lets save write even on the
 * offscreen and minimal platforms.
 */
#include "ui/windows/WindowMemory.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace windowmemory {

namespace {

constexpr char kOrganisation[] = "Tarvik";
bool keepOffscreen = false;

QString groupOf(const QWidget* window) {
    const QString name = window->objectName();
    // Two unnamed windows of the same class share one group.
    return name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name;
}

QHeaderView* columnsOf(QAbstractItemView* view) {
    // Only table and tree views have a column header to keep; every other view yields null and is
    // skipped.
    if (auto* t = qobject_cast<QTableView*>(view)) return t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(view)) return t->header();
    return nullptr;
}

// The title strip must be on a screen for the user to reach the window: a position left from a
// screen that is gone (a second monitor unplugged, a smaller resolution) is not used.
bool reachable(const QRect& frame) {
    // The strip is the top 30 pixels of the frame. Example: a window 800 wide placed at x = -750
    // on a single screen starting at x = 0 keeps 50 pixels of strip on it. That is below min(100,
    // 800), so the window is centred instead.
    const QRect strip(frame.topLeft(), QSize(frame.width(), 30));
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect on = s->availableGeometry().intersected(strip);
        if (on.width() >= qMin(100, frame.width()) && on.height() >= 10) return true;
    }
    return false;
}

QRect screenArea(const QWidget* window) {
    const QScreen* s = window->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

}  // namespace

void centre(QWidget* window) {
    const QRect area = screenArea(window);
    // An invalid area (no screen at all) leaves the window where it is.
    if (area.isValid()) window->move(area.center() - window->rect().center());
}

bool restore(QWidget* window, const QString& program, QSize opening) {
    QSettings settings(QString::fromLatin1(kOrganisation), program);
    settings.beginGroup(groupOf(window));
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    const QVariant pos = settings.value(QStringLiteral("pos"));
    const bool remembered = size.isValid() || pos.isValid();
    const QSize want = size.isValid() ? size : opening;
    // Example: an opening size of 600×400 with a minimum size hint of 700×300 gives 700×400.
    window->resize(want.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize()));
    // The frame uses the size just set, so reachability is judged for the window as it will open.
    const QRect frame(pos.toPoint(), window->size());
    if (pos.isValid() && reachable(frame))
        window->move(pos.toPoint());
    else
        centre(window);
    // Maximising comes after the normal geometry is set, so un-maximising returns to the restored
    // size and position.
    if (settings.value(QStringLiteral("maximized")).toBool())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    settings.beginGroup(QStringLiteral("splitters"));
    for (QSplitter* s : window->findChildren<QSplitter*>()) {
        if (s->objectName().isEmpty()) continue;
        const QByteArray state = settings.value(s->objectName()).toByteArray();
        if (!state.isEmpty()) s->restoreState(state);
    }
    settings.endGroup();
    settings.beginGroup(QStringLiteral("columns"));
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* h = columnsOf(v);
        if (!h || v->objectName().isEmpty()) continue;
        const QVariantList widths = settings.value(v->objectName()).toList();
        // A list of another shape belongs to another version of the view.
        if (widths.size() != h->count()) continue;
        for (int i = 0; i < widths.size(); ++i) {
            const int w = widths[i].toInt();
            // Zero widths, and columns whose resize mode is anything but Interactive, are left as
            // the layout sets them.
            if (w > 0 && h->sectionResizeMode(i) == QHeaderView::Interactive)
                h->resizeSection(i, w);
        }
    }
    settings.endGroup();
    return remembered;
}

void keepOffscreenWindows(bool keep) {
    keepOffscreen = keep;
}

void save(const QWidget* window, const QString& program) {
    if (!window->isVisible()) return;
    const QString platform = QGuiApplication::platformName();
    if (!keepOffscreen &&
        (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")))
        return;
    QSettings settings(QString::fromLatin1(kOrganisation), program);
    settings.beginGroup(groupOf(window));
    // A full-screen window is stored as maximised, so it reopens maximised rather than
    // full-screen.
    const bool maximized = window->isMaximized() || window->isFullScreen();
    // A maximised window keeps the size it returns to.
    settings.setValue(QStringLiteral("size"),
                      maximized ? window->normalGeometry().size() : window->size());
    settings.setValue(QStringLiteral("pos"),
                      maximized ? window->normalGeometry().topLeft() : window->pos());
    settings.setValue(QStringLiteral("maximized"), maximized);

    settings.beginGroup(QStringLiteral("splitters"));
    for (const QSplitter* s : window->findChildren<QSplitter*>())
        if (!s->objectName().isEmpty()) settings.setValue(s->objectName(), s->saveState());
    settings.endGroup();
    settings.beginGroup(QStringLiteral("columns"));
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* h = columnsOf(v);
        // A header with no columns is not written, so it cannot overwrite a stored list with an
        // empty one.
        if (!h || v->objectName().isEmpty() || h->count() == 0) continue;
        QVariantList widths;
        for (int i = 0; i < h->count(); ++i) widths << h->sectionSize(i);
        settings.setValue(v->objectName(), widths);
    }
    settings.endGroup();
}

}  // namespace windowmemory
