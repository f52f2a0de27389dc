// Visits every line (block) of a document on the UI thread in short slices,
// so that a text of tens of megabytes is read without the window freezing:
// each slice stops after a few milliseconds and the next runs from the event
// loop. Any change of the text stops the scan (its blocks may be gone); the
// owner starts it again when it wants the new text read.
#pragma once

#include <QObject>
#include <QTextBlock>

#include <functional>

class QTextDocument;
class QTimer;

class BlockScan : public QObject {
    Q_OBJECT

public:
    using Visit = std::function<void(const QTextBlock& block)>;

    BlockScan(QTextDocument* document, Visit visit, QObject* parent = nullptr);

    // From the first block again; `finished` is emitted after the last. Not
    // from inside the document's telling of a change: that change would stop
    // the scan again as soon as the first slice is done.
    void restart();
    void stop();
    bool running() const { return next_.isValid(); }

    // The longest a slice runs before giving way.
    static constexpr int kSliceMilliseconds = 8;

signals:
    void finished();

private:
    void runSlice();

    QTextDocument* document_;
    Visit visit_;
    QTextBlock next_;
    int revision_ = 0;
    QTimer* timer_;
};
