// Файл > "Недавние файлы": the last ten files opened, dropped or saved,
// newest first, and "Очистить список". A file chosen that is no longer
// there is taken out of the list, and the writer is told so.
#pragma once

#include <QObject>
#include <QStringList>

class QMenu;
class QWidget;

class RecentFilesMenu : public QObject {
    Q_OBJECT

public:
    // `stored`: the list as the settings file keeps it.
    RecentFilesMenu(QMenu* menu, const QStringList& stored, QWidget* dialogParent);

    // The list as the settings file keeps it.
    QStringList stored() const;
    QStringList files() const { return files_; }

public slots:
    void add(const QString& path);
    void clear();

signals:
    void openRequested(const QString& path);

private:
    void rebuild();
    // By value: the item that holds the path goes as the list changes.
    void choose(QString path);

    QMenu* menu_;
    QWidget* dialogParent_;
    QStringList files_;
};
