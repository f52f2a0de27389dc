// An editor for the windows that write into the main window's editor: it
// records every insertion, holding "abc", all of it selected.
#pragma once

#include "widgets/TextInserter.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeEditor : public TextInserter {
public:
    void wrapSelection(const QString& opening, const QString& closing) override {
        text = opening + selected + closing;
        calls << QStringList{opening, closing};
    }

    QString selected = "abc";
    QString text = "abc";
    QList<QStringList> calls;
};
