// Any bytes as the program's configuration file: the short first read, the
// full read with the handlers it runs, the applier and a save afterwards
// must take them without a crash, a hang or undefined behaviour.
//
// One main window lives across inputs, as "Open Config" reuses it; an input
// whose first byte is a multiple of 32 starts the program again on it, so
// the construction path reads fuzzed files too.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "vcl/Forms.h"
#include "vcl/ProcessSetup.h"
#include "win/Dialogs.h"

namespace {

// Every box takes the button Enter would pick; file dialogs and choosers are
// cancelled. Nothing waits for a person.
class DefaultAnswers : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& request) override
    {
        DialogAnswer answer;
        if (request.kind == DialogKind::MessageBox)
            answer.button = MessageBoxDefaultButton(request.type);
        return answer;
    }
    ColorDialogResult RespondColor(const ColorDialogRequest& request) override { return {false, request.color}; }
    FontDialogResult RespondFont(const FontDialogRequest& request) override { return {false, request.font}; }
};

std::string& ConfigPath()
{
    static std::string path;
    return path;
}

void StartProgram()
{
    delete Form1;
    Application->CreateForm(Form1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    process_setup::PrepareEnvironment();
    static QApplication app(*argc, *argv);
    // A run that ends well ends with exit() (every failure leaves through
    // _Exit with its own code). By then Qt's lazily made globals, such as
    // the font cache, are gone, and the forms cannot be torn down: the
    // process ends here instead, before the exit handlers reach them.
    std::atexit([] { std::_Exit(0); });
    SetDialogResponder(std::make_shared<DefaultAnswers>());
    ConfigPath() = fuzz_input::Folder() + "/korvelle.INI";
    SetDefaultConfigurationPath(ConfigPath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = ConfigPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    if (!Form1 || (size > 0 && data[0] % 32 == 0)) {
        StartProgram();
    } else {
        Form1->ReadStartupSettings(path);
        Form1->LoadConfiguration(path);
        Form1->ApplyLoadedSettings();
    }
    // What was read must also save.
    Setting->Button3Click(Setting->Button3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
