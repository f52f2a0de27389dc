#include "widgets/BlockScan.h"

#include "widgets/MemoEdit.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTimer>

BlockScan::BlockScan(QTextDocument* document, Visit visit, QObject* parent)
    : QObject(parent), document_(document), visit_(std::move(visit)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &BlockScan::runSlice);
    connect(document_, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (MemoEdit::TextChanged(removed, added, revision_, document_->revision()))
            stop();
    });
}

void BlockScan::restart() {
    revision_ = document_->revision();
    next_ = document_->firstBlock();
    // A short text is read at once; a long one goes on from the event loop.
    runSlice();
}

void BlockScan::stop() {
    timer_->stop();
    next_ = QTextBlock();
}

void BlockScan::runSlice() {
    QElapsedTimer clock;
    clock.start();
    int visited = 0;
    while (next_.isValid()) {
        visit_(next_);
        next_ = next_.next();
        // The clock is read every few lines: reading it costs more than a line.
        if (++visited % 64 == 0 && clock.elapsed() >= kSliceMilliseconds)
            break;
    }
    if (next_.isValid())
        timer_->start();
    else
        emit finished();
}
