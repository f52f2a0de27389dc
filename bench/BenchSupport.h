// What the editor's benchmarks share: memory of this process and of the web
// engine's processes, the program folder copied, forum-like text, medians,
// the time a preview takes to load, the parts asked for on the command line,
// a window shown and an event loop let run.
#pragma once

#include "platform/ProgramFolder.h"
#include "preview/PreviewWindow.h"
#include "widgets/ErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace bench {

// Lets the event loop run for ms: refreshes due, the engine's answers.
inline void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Whether a part named on the command line is wanted: all when none is named.
inline std::function<bool(const char*)> PartsWanted(const QStringList& arguments) {
    const QStringList parts = arguments.mid(1);
    return [parts](const char* part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
}

// Shows window and waits until the display has it on screen.
inline void ShowExposed(QWidget* window) {
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

inline long RssKb(const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The web engine's processes descend from this one.
inline long DescendantsRssKb(int* count) {
    QHash<QString, QString> parentOf;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        parentOf.insert(pid,
                        QString::fromLatin1(s.mid(s.lastIndexOf(')') + 2).split(' ').value(1)));
    }
    const QString self = QString::number(getpid());
    long total = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        QString p = it.value();
        for (int depth = 0; depth < 8 && !p.isEmpty() && p != QLatin1String("0"); ++depth) {
            if (p == self) {
                total += RssKb(it.key());
                ++*count;
                break;
            }
            p = parentOf.value(p);
        }
    }
    return total;
}

inline bool CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// Forum-like text, about 52 bytes a line (20,000 lines: about 1 MB): Russian words, styles, quotes,
// code, smileys, links and lists, no remote pictures (the machine has no network).
inline QString ForumMessage(int lines) {
    const QStringList words = QStringLiteral(
                                  u"привет как дела спасибо форум сообщение вопрос ответ вчера "
                                  u"сегодня не и в на что это программа редактор текст строка")
                                  .split(u' ');
    const QStringList markup = {
        QStringLiteral("[b]%1[/b]"),
        QStringLiteral("[i]%1[/i]"),
        QStringLiteral("[u]%1[/u]"),
        QStringLiteral("[color=red]%1[/color]"),
        QStringLiteral("[size=4]%1[/size]"),
        QStringLiteral("[font=Verdana]%1[/font]"),
        QStringLiteral("[url=http://forum.example.org/t]%1[/url]"),
        QStringLiteral("%1 :)"),
        QStringLiteral("%1 ;)"),
        QStringLiteral(":lol: %1"),
        QStringLiteral("%1 :cry:"),
        QStringLiteral("[quote]%1[/quote]"),
        QStringLiteral("[code]%1[/code]"),
        QStringLiteral("[s]%1[/s]"),
    };
    QString text;
    quint32 seed = 7;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int line = 0; line < lines; ++line) {
        const int count = 2 + int(next(7));
        for (int w = 0; w < count; ++w) {
            QString word = words[int(next(quint32(words.size())))];
            if (next(3) == 0)
                word = markup[int(next(quint32(markup.size())))].arg(word);
            text += word;
            text += u' ';
        }
        text += u'\n';
    }
    return text;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the program over a copy of the built program folder in dir: the
// data files found there, the current directory there (as when the program
// is started from its folder), errors printed (a modal box would stop the
// run). False, after a message, when the copy fails.
inline bool UseProgramFolderCopy(const QTemporaryDir& dir) {
    const QString dist = QStringLiteral(QUILLMARK_DIST_DIR);
    for (const char* folder : {"Program", "smilies", "allsmilies"})
        if (!CopyTree(dist + u'/' + QLatin1String(folder), dir.filePath(QLatin1String(folder)))) {
            std::fprintf(stderr, "cannot copy the program folder from %s (build quillmark_data)\n",
                         qPrintable(dist));
            return false;
        }
    programfolder::OverrideForTesting(dir.path());
    QDir::setCurrent(dir.path());
    OverrideErrorBoxForTesting(
        [](const QString& message) { std::printf("error: %s\n", qPrintable(message)); });
    return true;
}

// Runs action, then waits for the preview window's next finished load.
inline double TimeToLoaded(PreviewWindow& preview, const std::function<void()>& action) {
    QEventLoop loop;
    bool ok = false;
    const auto loaded =
        QObject::connect(&preview, &PreviewWindow::documentLoaded, &loop, [&](bool result) {
            ok = result;
            loop.quit();
        });
    // A refresh by lines is on screen without a load.
    const auto refreshed = QObject::connect(&preview, &PreviewWindow::linesRefreshed, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    action();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(loaded);
    QObject::disconnect(refreshed);
    if (!ok)
        std::printf("  (the load did not finish well)\n");
    return ms;
}

}  // namespace bench
