#include "ui/startup/frmMessage.h"

#include "common/TextRules.h"
#include "startup/clsUserInterface.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <memory>

using modWindows::TwipsToPixels;

namespace {
constexpr int kWindowWidth = 7830;
constexpr int kMessageLeft = 360;
constexpr int kMessageTop = 240;
constexpr int kMessageWidth = 5895;
constexpr int kLineHeight = 270;
constexpr int kMinimumWindowHeight = 1350;
} // namespace

frmMessage::frmMessage(QWidget* parent)
    : clsKeyPreviewDialog(parent, Keys::OKOnly), rtfMessage(new QTextEdit(this)),
      cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))) {
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Information")));
    modWindows::MakeFixedDialog(this);
    modWindows::SetBackground(this, QColor(192, 192, 192));

    rtfMessage->setObjectName(QStringLiteral("rtfMessage"));
    modWindows::Describe(rtfMessage, tr("Message"), tr("The text of the message"));
    rtfMessage->setReadOnly(true);
    rtfMessage->setAcceptRichText(false);
    rtfMessage->setLineWrapMode(QTextEdit::WidgetWidth);
    rtfMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rtfMessage->setGeometry(TwipsToPixels(kMessageLeft), TwipsToPixels(kMessageTop), TwipsToPixels(kMessageWidth),
                            TwipsToPixels(MessageBoxHeight(1)));

    modWindows::MakeBold(cmdOK, 12);
    cmdOK->setGeometry(TwipsToPixels(6480), TwipsToPixels(kMessageTop), TwipsToPixels(1095), TwipsToPixels(495));
    connect(cmdOK, &QPushButton::clicked, this, &frmMessage::cmdOK_Click);

    setFixedSize(TwipsToPixels(kWindowWidth), TwipsToPixels(WindowHeight(1)));
    // The text box has the focus, so no key but Enter and Escape can close the window.
    rtfMessage->setFocus();
}

int frmMessage::MessageBoxHeight(int iLines) {
    return iLines * kLineHeight + 300;
}

int frmMessage::WindowHeight(int iLines) {
    return std::max(MessageBoxHeight(iLines) + 900, kMinimumWindowHeight);
}

void frmMessage::SetUpForm(const QString& sMessage) {
    // Messages carry CR LF line ends; the box shows them as plain text, never as markup.
    rtfMessage->setPlainText(modText::ToDisplayLineBreaks(sMessage));
    const int lines = DisplayedLines();

    // A message longer than the screen scrolls rather than pushing the button off the screen.
    int boxHeight = TwipsToPixels(MessageBoxHeight(lines));
    int windowHeight = TwipsToPixels(WindowHeight(lines));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int overflow = windowHeight - screen->availableGeometry().height() * 9 / 10;
        if (overflow > 0) {
            boxHeight -= overflow;
            windowHeight -= overflow;
        }
    }
    rtfMessage->resize(rtfMessage->width(), boxHeight);
    setFixedSize(width(), windowHeight);
    modWindows::CenterOnScreen(this);
    modCommon::ChangePointerToDefault();
}

int frmMessage::DisplayedLines() const {
    // Lay a copy of the text out at the width the box will show it, once it is high enough to need
    // no scroll bar. The box's own layout cannot serve: it is still one line high, and the scroll
    // bar it shows for that narrows the lines.
    rtfMessage->ensurePolished();
    const std::unique_ptr<QTextDocument> document(rtfMessage->document()->clone());
    document->setDefaultFont(rtfMessage->font());
    document->setDocumentMargin(rtfMessage->document()->documentMargin());
    document->setTextWidth(rtfMessage->width() - 2 * rtfMessage->frameWidth());
    document->documentLayout()->documentSize(); // lays out every block
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::max(1, lines);
}

namespace modCommon {
namespace {
void ShowMessage(const QString& sMessage, const QString& sCaption) {
    ChangePointerToDefault();
    frmMessage window(modWindows::ModalParent());
    window.SetUpForm(sMessage);
    if (!sCaption.isEmpty())
        window.setWindowTitle(sCaption);
    window.exec();
}
} // namespace

void ShowErrorMessage(const QString& sMessage) {
    ShowMessage(sMessage, modWindows::Caption(QStringLiteral("ERROR")));
}

void ShowMessageWindow(const QString& sMessage) {
    ShowMessage(sMessage, QString());
}
} // namespace modCommon
