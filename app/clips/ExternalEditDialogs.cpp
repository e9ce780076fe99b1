// The dialogs of external wave editing: the edit dialog (what to edit: the
// sound's file or a copy of it) and the wait dialog shown while the editor
// runs, and the message boxes of a run.
#include "AudioClipCommands.h"
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ExternalEditDialogs.h"
#include "ExternalWaveEdit.h"

#include "dialogs/KYRGuiDialog.h"
#include "text/GuiTextHelpers.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr unsigned kBoxInformation = 0x40;
constexpr unsigned kBoxWarning = 0x30;
constexpr unsigned kBoxYesNo = 0x04;
constexpr unsigned kBoxOkCancel = 0x01;
constexpr int kAnswerYes = 6;
constexpr int kAnswerOk = 1;

// Remembered between runs.
bool g_editCopy = false;
bool g_autoName = false;

juce::String Key(const char* key)
{
    return LoadLocalString(key);
}

// Whether another program holds the file (an exclusive lock is refused).
bool FileInUse(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0)
        return true;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

// Calls a function on the message thread at an interval.
class CPollTimer : public juce::Timer
{
public:
    explicit CPollTimer(std::function<void()> f) : callback(std::move(f)) {}
    ~CPollTimer() override { stopTimer(); }
    void timerCallback() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};

class CWaitDialog : public KYRGuiDialog
{
public:
    CWaitDialog(const std::function<void()>& onPoll, bool modal)
        : KYRGuiDialog(modal, false, "mdgeneric", 0, "Waiting For Edit Dialog"), timer(onPoll)
    {
    }
    bool InitRezGuiControls(int, int) override
    {
        SetTitleByKey("WD_Title");
        notice.setText(Key("WD_Notice"), juce::dontSendNotification);
        done.setButtonText(Key("WD_Done"));
        cancel.setButtonText(Key("Cancel"));
        done.onClick = [this] { EndDialog(true); };
        cancel.onClick = [this] { EndDialog(false); };
        notice.setComponentID("1419");
        done.setComponentID("1");
        cancel.setComponentID("2");
        if (KYRGuiObject* area = GetClientArea())
        {
            area->addAndMakeVisible(notice);
            area->addAndMakeVisible(done);
            area->addAndMakeVisible(cancel);
            // The notice wraps onto up to three lines rather than being squeezed.
            notice.setMinimumHorizontalScale(1.0f);
            notice.setBounds(12, 8, 336, 54);
            done.setBounds(172, 66, 84, 26);
            cancel.setBounds(264, 66, 84, 26);
        }
        const POINT offset = GetClientOffset();
        SetTemplateSize(360 + offset.x, 104 + offset.y);
        SetClientSize(360, 104);
        timer.startTimer(250);
        return true;
    }
    // A closed dialog looks at the file no more.
    void EndDialog(bool ok) override
    {
        timer.stopTimer();
        KYRGuiDialog::EndDialog(ok);
    }
    bool OnClose() override
    {
        timer.stopTimer();
        return true;
    }

private:
    CPollTimer timer;
    juce::Label notice;
    juce::TextButton done;
    juce::TextButton cancel;
};

class CDialogPrompts : public IExternalEditPrompts
{
public:
    bool AskYesNo(const char* textKey, const char* titleKey) override
    {
        return ShowMessageBoxByKey(textKey, titleKey, kBoxYesNo | kBoxWarning, GetMainWindowHandle()) == kAnswerYes;
    }
    bool AskOkCancel(const char* textKey, const char* titleKey) override
    {
        return ShowMessageBoxByKey(textKey, titleKey, kBoxOkCancel | kBoxInformation, GetMainWindowHandle()) ==
               kAnswerOk;
    }
    void ShowError(const char* textKey, const char* titleKey) override
    {
        ShowMessageBoxByKey(textKey, titleKey, kBoxInformation, GetMainWindowHandle());
    }
    bool WaitForEdit(const std::function<void()>& poll) override
    {
        CWaitDialog dialog(poll, true);
        return dialog.Go(nullptr, GetMainWindowHandle(), 360, 104, true, nullptr, false, 0);
    }
};

class CEditDialog : public KYRGuiDialog
{
public:
    CEditDialog(CAudioClip& target, std::string program, bool modal)
        : KYRGuiDialog(modal, false, "mdgeneric", 0, "Edit File Dialog"), clip(target), editor(std::move(program))
    {
    }

    bool InitRezGuiControls(int, int) override
    {
        SetTitleByKey("EFD_Title");
        CPCMSound* sound = clip.GetSound();
        const char* file = clip.GetFilePath();
        path = file != nullptr ? file : "";
        char format[261] = {};
        if (sound != nullptr)
            sound->GetSrcFormatString(format, sizeof format - 1);
        struct stat info{};
        const std::uint64_t size = !path.empty() && ::stat(path.c_str(), &info) == 0
                                       ? static_cast<std::uint64_t>(info.st_size)
                                       : 0;
        fileInfo.setText(Key("EFD_FileInfo"));
        editInfo.setText(Key("EFD_EditInfo"), juce::dontSendNotification);
        fileLabel.setText(Key("EFD_File"), juce::dontSendNotification);
        fileValue.setText(path.empty() ? Key("EFD_NotFile") : juce::String::fromUTF8(path.c_str()),
                          juce::dontSendNotification);
        sizeLabel.setText(Key("EFD_Size"), juce::dontSendNotification);
        sizeValue.setText(ExternalEditSizeText(size), juce::dontSendNotification);
        formatLabel.setText(Key("EFD_Format"), juce::dontSendNotification);
        formatValue.setText(juce::String::fromUTF8(format), juce::dontSendNotification);
        type.setText(Key("EFD_Type"));
        editCopy.setButtonText(Key("EFD_EditCopy"));
        autoName.setButtonText(Key("EFD_AutoName"));
        browse.setButtonText(Key("EFD_Browse"));
        actual.setButtonText(Key("EFD_Actual"));
        changes.setText(Key("EFD_Changes"), juce::dontSendNotification);
        edit.setButtonText(Key("EFD_Edit"));
        cancel.setButtonText(Key("Cancel"));
        editCopy.setRadioGroupId(1);
        actual.setRadioGroupId(1);
        editCopy.onClick = [this] { OnKindChanged(); };
        actual.onClick = [this] { OnKindChanged(); };
        autoName.onClick = [this] { OnAutoName(); };
        browse.onClick = [this] { OnBrowse(); };
        edit.onClick = [this] { OnEdit(); };
        cancel.onClick = [this] { EndDialog(false); };

        const std::pair<juce::Component*, const char*> ids[] = {
            {&fileValue, "1083"}, {&sizeValue, "1111"}, {&formatValue, "1115"}, {&editCopy, "1092"},
            {&autoName, "1251"},  {&copyName, "1046"},  {&browse, "1067"},      {&actual, "1089"},
            {&changes, "1246"},   {&edit, "1256"},      {&cancel, "2"}};
        for (const auto& [component, id] : ids)
            component->setComponentID(id);
        if (KYRGuiObject* area = GetClientArea())
        {
            juce::Component* all[] = {&fileInfo, &editInfo, &fileLabel, &fileValue, &sizeLabel, &sizeValue,
                                      &formatLabel, &formatValue, &type, &editCopy, &autoName, &copyName,
                                      &browse, &actual, &changes, &edit, &cancel};
            for (juce::Component* c : all)
                area->addAndMakeVisible(c);
            fileInfo.setBounds(8, 6, 464, 130);
            editInfo.setBounds(18, 24, 444, 34);
            fileLabel.setBounds(18, 62, 70, 20);
            fileValue.setBounds(90, 62, 372, 20);
            sizeLabel.setBounds(18, 84, 70, 20);
            sizeValue.setBounds(90, 84, 372, 20);
            formatLabel.setBounds(18, 106, 70, 20);
            formatValue.setBounds(90, 106, 372, 20);
            type.setBounds(8, 142, 464, 150);
            editCopy.setBounds(18, 162, 300, 22);
            autoName.setBounds(38, 186, 300, 22);
            copyName.setBounds(38, 212, 330, 24);
            browse.setBounds(374, 212, 88, 24);
            actual.setBounds(18, 242, 300, 22);
            changes.setBounds(38, 264, 424, 22);
            edit.setBounds(296, 302, 84, 26);
            cancel.setBounds(388, 302, 84, 26);
        }
        const POINT offset = GetClientOffset();
        SetTemplateSize(480 + offset.x, 338 + offset.y);
        SetClientSize(480, 338);
        SetDefaultButton(nullptr);

        (g_editCopy ? editCopy : actual).setToggleState(true, juce::dontSendNotification);
        OnKindChanged();
        if (g_autoName)
        {
            autoName.setToggleState(true, juce::dontSendNotification);
            OnAutoName();
        }
        return true;
    }

    bool OnClose() override
    {
        g_autoName = autoName.getToggleState();
        g_editCopy = editCopy.getToggleState();
        return true;
    }

private:
    void OnKindChanged()
    {
        const bool copy = editCopy.getToggleState();
        autoName.setEnabled(copy);
        copyName.setEnabled(copy);
        browse.setEnabled(copy);
        changes.setEnabled(!copy);
    }

    void OnAutoName()
    {
        if (autoName.getToggleState() && !path.empty())
            copyName.setText(juce::String::fromUTF8(ExternalEditAutoCopyName(path).c_str()), false);
    }

    void OnBrowse()
    {
        const juce::File source(juce::String::fromUTF8(path.c_str()));
        juce::FileChooser chooser(Key("EFD_Browse"), source.getParentDirectory(), "*" + source.getFileExtension());
        if (!chooser.browseForFileToSave(false))
            return;
        const std::string chosen = chooser.getResult().getFullPathName().toStdString();
        if (chooser.getResult().existsAsFile() && FileInUse(chosen))
        {
            ShowMessageBoxByKey("IDS_FILEINUSE", "IDS_ERRORTITLE", kBoxInformation, GetMainWindowHandle());
            return;
        }
        copyName.setText(juce::String::fromUTF8(chosen.c_str()), false);
    }

    void OnEdit()
    {
        TExternalEditChoice choice;
        choice.editCopy = editCopy.getToggleState();
        choice.copyPath = copyName.getText().toStdString();
        CDialogPrompts prompts;
        CExternalWaveEdit run(clip, editor, prompts);
        setEnabled(false);
        const CExternalWaveEdit::Result result = run.Run(choice);
        setEnabled(true);
        // A refused question or name leaves the dialog open.
        if (result == CExternalWaveEdit::kNotStarted)
            return;
        OnClose();
        EndDialog(true);
    }

    CAudioClip& clip;
    std::string editor;
    std::string path;
    juce::GroupComponent fileInfo;
    juce::Label editInfo;
    juce::Label fileLabel;
    juce::Label fileValue;
    juce::Label sizeLabel;
    juce::Label sizeValue;
    juce::Label formatLabel;
    juce::Label formatValue;
    juce::GroupComponent type;
    juce::ToggleButton editCopy;
    juce::ToggleButton autoName;
    juce::TextEditor copyName;
    juce::TextButton browse;
    juce::ToggleButton actual;
    juce::Label changes;
    juce::TextButton edit;
    juce::TextButton cancel;
};
}

std::unique_ptr<KYRGuiDialog> CreateExternalEditDialog(CAudioClip& clip, const std::string& editor, bool modal)
{
    return std::make_unique<CEditDialog>(clip, editor, modal);
}

std::unique_ptr<KYRGuiDialog> CreateExternalEditWaitDialog(const std::function<void()>& poll, bool modal)
{
    return std::make_unique<CWaitDialog>(poll, modal);
}

void CAudioClip::EditInExternalEditor()
{
    IAudioClipCommandHost* host = AudioClips().commands;
    const std::string editor = host != nullptr ? host->GetExternalEditorPath() : std::string();
    if (editor.empty())
        return;
    if (CPCMMixer* mixer = GetCurrentMixer(); mixer != nullptr && mixer->Playing() != 0)
        mixer->Stop(0);
    CEditDialog dialog(*this, editor, true);
    dialog.Go(nullptr, GetMainWindowHandle(), 480, 338, true, nullptr, false, 0);
}
