/*
 * Keeps a list of paths and a menu that mirrors it. Every change to the list is followed by a full
 * rebuild of the menu, so items are never patched one by one. Choosing an item checks the file,
 * then either emits the request to open it or drops the entry and reports why. The menu is the
 * parent, so this object goes when the menu does.
 */
#include "recent/RecentFilesMenu.h"

#include "recent/RecentFiles.h"
#include "widgets/ErrorBox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

RecentFilesMenu::RecentFilesMenu(QMenu* menu, const QStringList& stored, QWidget* dialogParent)
    : QObject(menu), menu_(menu), dialogParent_(dialogParent) {
    // Stored entries past the limit are ignored; the earlier ones, which are the newest, stay.
    for (const QString& entry : stored)
        if (files_.size() < kMaxRecentFiles)
            files_.append(RecentPathFromStored(entry));
    rebuild();
}

QStringList RecentFilesMenu::stored() const {
    QStringList stored;
    for (const QString& file : files_)
        stored << StoredRecentPath(file);
    return stored;
}

void RecentFilesMenu::add(const QString& path) {
    files_ = WithRecentFile(files_, path);
    rebuild();
}

void RecentFilesMenu::clear() {
    files_.clear();
    rebuild();
}

void RecentFilesMenu::rebuild() {
    // Not deleted at once: the item chosen may be what runs this.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        // The old item lives on until the event loop deletes it. Without its name, a search by
        // object name finds the new item and not this one.
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (int i = 0; i < files_.size(); ++i) {
        const QString path = files_[i];
        QAction* item = menu_->addAction(RecentFileCaption(i, path));
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        item->setStatusTip(QDir::toNativeSeparators(path));
        // The lambda holds its own copy of the path, so it does not depend on positions in files_.
        connect(item, &QAction::triggered, this, [this, path] { choose(path); });
    }
    if (!files_.isEmpty())
        menu_->addSeparator();
    QAction* clearList = menu_->addAction(u"Очистить список"_qs);
    clearList->setObjectName("N_clearrecent");
    clearList->setStatusTip(u"Убрать все файлы из списка недавних"_qs);
    clearList->setEnabled(!files_.isEmpty());
    connect(clearList, &QAction::triggered, this, &RecentFilesMenu::clear);
}

void RecentFilesMenu::choose(QString path) {
    // Only a regular file is opened: a pipe in its place would wait for a
    // writer, a device might never end.
    const QFileInfo info(path);
    // A symbolic link to a regular file passes, since isFile follows links.
    if (!info.isFile()) {
        files_.removeAll(path);
        rebuild();
        const QString shown = QDir::toNativeSeparators(path);
        ShowErrorBox(
            dialogParent_,
            info.exists()
                ? u"%1 — не обычный файл (канал или устройство). Он убран из списка недавних файлов."_qs
                      .arg(shown)
                : u"Файл %1 не найден. Он убран из списка недавних файлов."_qs.arg(shown));
        return;
    }
    emit openRequested(path);
}
