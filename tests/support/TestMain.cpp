// Shared main of every test program: a headless Qt application on the
// offscreen platform, so that forms, canvases and timers work without a
// display, and a scripted dialog responder, so that no test ever waits on a
// real modal box. It ends the process as the program does (EndProcess).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

#include "support/ScriptedDialogs.h"
#include "vcl/ProcessSetup.h"

namespace {

const char* KindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageBox: return "message box";
    case DialogKind::OpenFile: return "open dialog";
    case DialogKind::SaveFile: return "save dialog";
    case DialogKind::Print: return "print dialog";
    }
    return "dialog";
}

// Starts every test with an empty script and lists, after it, the boxes it
// raised that no answer was queued for.
class DialogScriptReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ScriptedDialogs().Clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        for (const auto& box : ScriptedDialogs().Unexpected())
            std::printf("[ dialogs  ] %s.%s: unanswered %s \"%s\": \"%s\"\n", info.test_suite_name(), info.name(),
                        KindName(box.kind), box.caption.c_str(),
                        box.kind == DialogKind::MessageBox ? box.text.c_str() : box.file.title.c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    process_setup::PrepareEnvironment();
    int result = 0;
    {
        QApplication app(argc, argv);
        SetDialogResponder(ScriptedDialogsPtr());
        ::testing::UnitTest::GetInstance()->listeners().Append(new DialogScriptReset);
        result = RUN_ALL_TESTS();
        SetDialogResponder(nullptr);
    }
    // As the program does: the multimedia back-end's sound-server clients
    // may still run, so the libraries are not finalized beside them.
    process_setup::EndProcess(result);
}
