#pragma once

// Checks the window tests share: is a window free to grow, and is any control or column
// heading cut at the size it has.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace windowchecks {

inline QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->objectName().isEmpty() ? w->accessibleName() : w->objectName());
}

// A window the user can make larger and smaller than its opening size.
inline bool resizable(const QWidget* w) {
    return w->minimumSize() != w->maximumSize() && w->maximumWidth() > w->width() &&
           w->maximumHeight() > w->height() &&
           !w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// Every visible label, button, group box and read-only field of `root` as large as its text
// needs, and every visible column heading of its lists at least as wide as the heading. Returns
// one line per control that is cut.
inline QStringList cut(const QWidget* root) {
    QStringList out;
    auto small = [&](const QWidget* w, const QString& text, QSize need) {
        if (w->width() < need.width() || w->height() < need.height())
            out << QStringLiteral("%1 (%2): %3x%4 < %5x%6")
                       .arg(describe(w), text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() == 0) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            // A label that scrolls with a view (the import ruler) is meant to be clipped.
            if (l->text().isEmpty() || l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            if (l->wordWrap())
                small(l, l->text(), QSize(0, l->heightForWidth(l->width())));
            else
                small(l, l->text(), l->sizeHint());
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->text().isEmpty() || b->objectName().startsWith(QLatin1String("qt_"))) continue;
            small(b, b->text(), b->sizeHint());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty()) small(g, g->title(), QSize(g->minimumSizeHint().width(), 0));
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (!e->isReadOnly() || e->text().isEmpty()) continue;
            QStyleOptionFrame o;
            o.initFrom(e);
            o.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
            const QRect inside = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
            // QLineEdit keeps two pixels on either side of the text.
            if (inside.width() - 4 < e->fontMetrics().horizontalAdvance(e->text()))
                out << QStringLiteral("%1 (%2): text %3 in %4")
                           .arg(describe(e), e->text())
                           .arg(e->fontMetrics().horizontalAdvance(e->text()))
                           .arg(inside.width() - 4);
        } else if (const auto* h = qobject_cast<const QHeaderView*>(w)) {
            if (h->orientation() != Qt::Horizontal) continue;
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i)) continue;
                const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
                if (h->sectionSize(i) < h->sectionSizeHint(i))
                    out << QStringLiteral("%1 column %2 \"%3\": %4 < %5")
                               .arg(describe(h->parentWidget()))
                               .arg(i)
                               .arg(text)
                               .arg(h->sectionSize(i))
                               .arg(h->sectionSizeHint(i));
            }
        }
    }
    return out;
}

}  // namespace windowchecks
