// The windows at system fonts of 9, 12 and 14 points, on a screen of 1280 x 1024 pixels (CTest runs
// it a second time with QT_SCALE_FACTOR=2): every caption whole, no two controls on top of each
// other, nothing outside its window.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/main/MainButton.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The controls of the windows carry names with the prefix of their kind; the parts Qt makes inside
// them do not.
bool IsControl(const QWidget* widget) {
    static const QRegularExpression names(
        QStringLiteral("^(cmd|lbl|lst|lv|txt|chk|opt|cmb|frame|frm|img|drv|dir|rtf)[A-Z0-9]"));
    return widget->isVisible() && names.match(widget->objectName()).hasMatch();
}

QString CaptionFault(QWidget* control) {
    const QString name = control->objectName();
    if (auto* tile = qobject_cast<clsWrapButton*>(control)) {
        // A tile grows for its caption rather than set it in smaller type.
        if (tile->font().pointSizeF() < QApplication::font().pointSizeF())
            return name + QStringLiteral(": caption in smaller type");
        QStyleOptionButton option;
        option.initFrom(tile);
        const QRect box = tile->style()->subElementRect(QStyle::SE_PushButtonContents, &option, tile);
        const QRect needed = tile->fontMetrics().boundingRect(
            box, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, tile->text());
        return box.contains(needed) ? QString() : name + QStringLiteral(": caption cut");
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty())
            return QString();
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height() ? QString()
                                                                            : name + QStringLiteral(": text cut");
        return label->sizeHint().width() <= label->width() + 1 ? QString() : name + QStringLiteral(": text cut");
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QSize hint = button->sizeHint();
        // The style's margins around a caption may shrink a little, the caption itself may not.
        const int caption = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
        if (caption > button->width() - 4 || button->fontMetrics().height() > button->height())
            return name + QStringLiteral(": caption cut (%1 x %2 for %3 x %4)")
                              .arg(button->width())
                              .arg(button->height())
                              .arg(hint.width())
                              .arg(hint.height());
    }
    return QString();
}

// The faults of the window's controls and of those they hold.
void Check(QWidget* window, QWidget* parent, QStringList& faults) {
    QList<QWidget*> controls;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !IsControl(widget))
            continue;
        controls << widget;
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!window->rect().contains(inWindow))
            faults << widget->objectName() + QStringLiteral(": outside its window");
        if (const QString fault = CaptionFault(widget); !fault.isEmpty())
            faults << fault;
        // The parts of a list or a text box are its own business.
        if (!qobject_cast<QAbstractScrollArea*>(widget) && !qobject_cast<QComboBox*>(widget))
            Check(window, widget, faults);
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                faults << controls[i]->objectName() + QStringLiteral(" overlaps ") + controls[j]->objectName();
}

QString Faults(QWidget* window) {
    QStringList faults;
    Check(window, window, faults);
    return faults.join(QStringLiteral(", "));
}

// The folder names that the folder pane does not show whole without scrolling sideways.
QStringList CutFolderNames(const MainWindowFixture& fixture) {
    QListWidget* folders = fixture.Folders();
    QStringList cut;
    for (int row = 0; row < folders->count(); ++row) {
        const QRect name = folders->visualItemRect(folders->item(row));
        const int textWidth = folders->fontMetrics().horizontalAdvance(folders->item(row)->text());
        if (folders->horizontalScrollBar()->isVisible() || name.width() < textWidth ||
            name.right() >= folders->viewport()->width())
            cut << folders->item(row)->text();
    }
    return cut;
}

// The system font for the test's windows, and back to the one before.
class SystemFont {
public:
    explicit SystemFont(int iPointSize) : mBefore(QApplication::font()) {
        QFont font = mBefore;
        font.setPointSize(iPointSize);
        QApplication::setFont(font);
    }
    ~SystemFont() { QApplication::setFont(mBefore); }
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

private:
    QFont mBefore;
};

void Fonts() {
    QTest::addColumn<int>("points");
    for (int points : {9, 12, 14})
        QTest::addRow("%d pt", points) << points;
}

} // namespace

class tst_Layout : public QObject {
    Q_OBJECT
private slots:
    void theMainWindowAtItsSmallestAndItsMemoWindows_data() { Fonts(); }
    void theMainWindowAtItsSmallestAndItsMemoWindows() {
        QFETCH(int, points);
        const SystemFont font(points);
        MainWindowFixture fixture;
        fixture.WriteMemo(kNewMemosFolder, MainWindowFixture::Memo{});
        // Folder names of the longest kind, 22 characters of wide letters.
        fixture.MakeOwnFolder(QStringLiteral("Marketing Workshop Mtg"), 1);
        frmMain& main = fixture.SetUp();
        // However large the window, its title bar starts on the screen.
        QVERIFY(main.screen()->availableGeometry().contains(main.geometry().topLeft()));
        main.resize(main.minimumSize());
        QTRY_COMPARE(main.size(), main.minimumSize());
        const QString mainFaults = Faults(&main);
        QCOMPARE(CutFolderNames(fixture), QStringList());

        // A longer name made while the window is open: the pane, and the window with it, grow.
        {
            ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("WWW Mailing Wholesaler")); }});
            fixture.Click(QStringLiteral("cmdCreateNewFolder"));
            QCOMPARE(script.Done(), 1);
        }
        QVERIFY(fixture.FolderEntries().contains(QStringLiteral("WWW Mailing Wholesaler")));
        QCOMPARE(CutFolderNames(fixture), QStringList());
        main.resize(main.minimumSize());
        QTRY_COMPARE(main.size(), main.minimumSize());
        QCOMPARE(Faults(&main), QString());

        // The largest folder font the options offer: the pane grows again.
        {
            ModalScript script({[](QDialog* d) {
                auto* box = d->findChild<QComboBox*>(QStringLiteral("cmbFolderFont"));
                QVERIFY(box);
                box->setFocus();
                QTest::keyClick(box, Qt::Key_End);
                Press(d, QStringLiteral("cmdOK"));
            }});
            fixture.Click(QStringLiteral("cmdOptions"));
            QCOMPARE(script.Done(), 1);
        }
        QCOMPARE(fixture.Folders()->font().pointSize(), 16);
        QCOMPARE(CutFolderNames(fixture), QStringList());
        main.resize(main.minimumSize());
        QTRY_COMPARE(main.size(), main.minimumSize());
        QCOMPARE(Faults(&main), QString());

        fixture.ClickRow(0);
        QString viewer;
        ModalDriver read(
            [&](QDialog* window) {
                viewer = Faults(window);
                PressKey(window, Qt::Key_Escape);
            },
            QStringLiteral("frmSentMessage"));
        fixture.Click(QStringLiteral("cmdOpenMemo"));
        QVERIFY(read.Acted() && !read.Fired());

        QString compose;
        ModalDriver write(
            [&](QDialog* window) {
                compose = Faults(window);
                PressKey(window, Qt::Key_Escape);
            },
            QStringLiteral("frmNewMessage"));
        fixture.Click(QStringLiteral("cmdNewMemo"));
        QVERIFY(write.Acted() && !write.Fired());
        QCOMPARE((QStringList{mainFaults, viewer, compose}), (QStringList{QString(), QString(), QString()}));
    }

    // A tile grows only where its caption needs it: by the widest word, which it never breaks, and
    // by the lines that its height cannot hold; the style's frame is the only margin.
    void tilesGrowOnlyForWordsAndLinesThatDoNotFit_data() { Fonts(); }
    void tilesGrowOnlyForWordsAndLinesThatDoNotFit() {
        QFETCH(int, points);
        const SystemFont font(points);
        QWidget parent;
        constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        for (const QString& caption : {QStringLiteral("&Move Memo To Folder"), QStringLiteral("Chan&ge User Profile"),
                                       QStringLiteral("Op&tions")}) {
            auto* tile = qobject_cast<clsWrapButton*>(modMainButton::Make(&parent, QStringLiteral("cmdTile"), caption));
            QVERIFY(tile);
            const QFontMetrics metrics = tile->fontMetrics();
            QStyleOptionButton option;
            option.initFrom(tile);
            option.rect = QRect(0, 0, 200, 200);
            const QRect contents = tile->style()->subElementRect(QStyle::SE_PushButtonContents, &option, tile);
            const QSize frame = option.rect.size() - contents.size();
            int widestWord = 0;
            for (const QString& word : caption.split(' '))
                widestWord = std::max(widestWord, metrics.boundingRect(QRect(), Qt::TextShowMnemonic, word).width());
            // As high as the caption is at the width of its widest word: it fits there, and no
            // narrower tile holds that word whole.
            const int lines = metrics.boundingRect(QRect(0, 0, widestWord, 10000), kFlags, caption).height();
            const int width = widestWord + frame.width();
            const int height = lines + frame.height();
            QCOMPARE(tile->NeededWidth(width, height), width);
            QCOMPARE(tile->NeededWidth(width / 2, height), width);
            QCOMPARE(tile->NeededWidth(width + 7, height), width + 7);
            if (caption.contains(' ')) {
                // A line lower, a line fewer: wider, and the caption whole at the width answered.
                const int lower = height - metrics.lineSpacing();
                const int wider = tile->NeededWidth(width, lower);
                QVERIFY2(wider > width, qPrintable(caption));
                option.rect = QRect(0, 0, wider, lower);
                const QRect box = tile->style()->subElementRect(QStyle::SE_PushButtonContents, &option, tile);
                QVERIFY2(box.contains(metrics.boundingRect(box, kFlags, caption)), qPrintable(caption));
            }
        }
    }

    void theDialogs_data() { Fonts(); }
    void theDialogs() {
        QFETCH(int, points);
        const SystemFont font(points);
        MainWindowFixture fixture;
        fixture.SetUp();
        std::vector<std::unique_ptr<QDialog>> dialogs;
        {
            auto d = std::make_unique<frmSelectDirectory>();
            d->SetUpForm(QStringLiteral("Please enter the common directory/folder where all users are to store their "
                                        "memos - This directory/folder needs to be accessible to all users of your "
                                        "group:"),
                         QString());
            dialogs.push_back(std::move(d));
        }
        {
            auto d = std::make_unique<frmSelectUser>();
            d->SetUpForm();
            dialogs.push_back(std::move(d));
        }
        {
            auto d = std::make_unique<frmUpdateUserInfo>();
            d->SetUpForm(QStringLiteral("Please enter your full name, your telephone number and your password:"),
                         QStringLiteral("clerk1"), QStringLiteral("Clerk One"), QString(), true);
            dialogs.push_back(std::move(d));
        }
        {
            auto d = std::make_unique<frmOptions>();
            d->SetUpForm();
            dialogs.push_back(std::move(d));
        }
        {
            auto d = std::make_unique<frmInputBox>();
            d->SetUpForm(QStringLiteral("Please enter the name of the new folder:"), QStringLiteral("New Folder Name"),
                         QStringLiteral("Create New Folder"),
                         modCommon::AnyTextRules(QStringLiteral("New Folder Name"), 22, false), false, QString());
            dialogs.push_back(std::move(d));
        }
        {
            auto d = std::make_unique<frmYesNo>(nullptr, true);
            d->SetUpForm(QStringLiteral("This memo has changed - Do you want to save it to the [Draft Memos] folder?"),
                         QStringLiteral("Save Memo"), true);
            dialogs.push_back(std::move(d));
        }
        for (const auto& dialog : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QCOMPARE(dialog->objectName() + ": " + Faults(dialog.get()), dialog->objectName() + ": ");
            dialog->hide();
        }
    }
};

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
