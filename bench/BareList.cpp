// The whole-program floor: a bare Qt Widgets program that starts, reads every file of one folder
// (open, read, close) and shows a line per file in a plain list, then ends once the list is shown.
//   kvbench-barelist DIR    DIR ends with "/"; KVBENCH_ROWS is the number of files it holds
#include "Floor.h"
#include "ShownList.h"

#include <QApplication>
#include <QListWidget>
#include <QStringList>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2)
        modShownList::Fail("usage: kvbench-barelist DIR");
    std::vector<std::string> names;
    modFloor::ReadEveryFile(argv[1], &names);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names)
        lines.append(QString::fromStdString(name));

    QListWidget list;
    list.addItems(lines);
    modShownList::QuitOnceShown(&list, modShownList::ExpectedRows());
    list.showMaximized();
    return QApplication::exec();
}
