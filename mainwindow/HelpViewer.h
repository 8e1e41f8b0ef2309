#pragma once
// The shared help viewer: every "Help" command shows one rich-text topic in
// it. A request focuses the open viewer or makes one owned by the requesting
// window; closing it hides it and the next request makes a new one.
#include "forms/QuickHelpLayout.h"

class TQuickHelp : public TQuickHelpLayout {
public:
    explicit TQuickHelp(TComponent* owner);
    // Shows the topic (a name such as "Help\MainWindow.rtf"), found under
    // the working directory, else beside the program; a topic that is not
    // there, or that the file rule refuses (larger than
    // file_rules::HelpTopicCap, not a regular file), shows one line saying
    // so and why.
    void LoadHelpFile(const String& name);

    void OkClick(TObject* Sender) override;
    void SotClick(TObject* Sender) override;
};

// The open viewer; null while there is none.
extern TQuickHelp* QuickHelp;

// The file a topic name stands for: under the working directory when it is
// there, else beside the program, else in the installed data folder, else
// the working directory's name.
String HelpTopicPath(const String& name);

// Shows the topic in the shared viewer, made for the requester if needed.
void ShowHelpTopic(TForm* requester, const String& name);
