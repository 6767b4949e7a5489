#pragma once

#include "ui/memo/modPrinting.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QTextDocument;

// Prints memos, one document each, showing which one is being printed and offering Cancel.
class frmStatusMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmStatusMessage(QWidget* parent = nullptr);
    ~frmStatusMessage() override;

    void AddPrintJob(const QString& sSubject, const QString& sContent, bool bCritical, const QString& sFrom,
                     const QString& sTo, const QString& sMemoDate);
    // How many jobs went to the printer whole.
    int PrintedJobs() const { return miPrintedJobs; }

    // Margins in twips from the paper's edges.
    static constexpr qint32 kMarginTwips = 1440;

public slots:
    void cmdCancel_Click();
    // Cancel is the only way to stop the window; Esc presses it.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct PrintJob {
        QString sSubject;
        QString sContent;
        bool bCritical = false;
        QString sFrom;
        QString sTo;
        QString sMemoDate;
    };

    void StartPrinting();
    void BuildPage(const PrintJob& job);
    // Prints the whole layout buffer as one document; false, with sWhyNot, when nothing could be printed.
    bool PrintRTF(QTextDocument& rtf, qint32 lLeftMarginWidth, qint32 lTopMarginHeight, qint32 lRightMarginWidth,
                  qint32 lBottomMarginHeight, QString& sWhyNot);
    void Finish();

    QList<PrintJob> mJobs;
    // The name the printer's queue shows for the job being printed: the memo's subject.
    QString msJobName;
    bool mbCancelPressed = false;
    bool mbStarted = false;
    bool mbFinished = false;
    int miPrintedJobs = 0;
    QLabel* lblStatus;
    QPushButton* cmdCancel;
    std::unique_ptr<QTextDocument> rtfMemo;
};
