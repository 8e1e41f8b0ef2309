/*
 * Starts programs detached through QProcess, unless a replacement starter is set: it sits in one
 * function-local static, written by SetProgramStarter and tested by StartProgram at each call.
 */
#include "win/Launch.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

TProgramStarter& Starter()
{
    static TProgramStarter starter;
    return starter;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (Starter())
        return Starter()(program, arguments);
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

void SetProgramStarter(TProgramStarter starter) { Starter() = std::move(starter); }
