// The window "Проверка разметки": the markup problems with their lines, to
// walk with the keyboard. Enter (or a double click) goes to the problem in
// the editor; "Исправить" makes the chosen problem's fix.
#pragma once

#include "markup_check.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class ProblemList : public QDialog {
    Q_OBJECT

public:
    explicit ProblemList(QWidget* parent);

    // Keeps the chosen row where the problems stayed the same.
    void setProblems(const std::vector<tagforge::check::Problem>& problems);
    int currentProblem() const;
    void setCurrentProblem(int index);

signals:
    void goToRequested(int index);
    void fixRequested(int index);

private:
    void updateFixButton();

    QListWidget* list_;
    QLabel* summary_;
    QPushButton* fix_;
    std::vector<tagforge::check::Fix> fixes_;
};
