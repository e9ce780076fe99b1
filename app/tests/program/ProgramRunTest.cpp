// Starts the real program on the test's display with the null audio device and
// a fresh per-user folder, and checks what a user and the next start see.
#include "CProject.h"
#include "ProgramModel.h"
#include "ProjectEditor.h"
#include "AudioTrackServices.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = juce::File::createTempFile("pvhome");
        ASSERT_TRUE(m_home.createDirectory());
        juce::File(PV_TEST_OUTPUT).createDirectory();
    }
    void TearDown() override
    {
        for (pid_t pid : m_started)
            if (kill(pid, 0) == 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        m_home.deleteRecursively();
    }

    pid_t Start(const juce::File& home, std::vector<std::string> args = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry(*e);
            if (entry.rfind("PALAVEEN_HOME=", 0) != 0 && entry.rfind("PALAVEEN_AUDIO=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("PALAVEEN_HOME=" + home.getFullPathName().toStdString());
        env.push_back("PALAVEEN_AUDIO=null");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = PV_PROGRAM;
        std::vector<char*> argv{program.data()};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        m_started.push_back(pid);
        return pid;
    }

    // The exit code, or -signal; -1000 when it did not end in time.
    static int WaitExit(pid_t pid, int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1000;
    }

    juce::File Log() const { return m_home.getChildFile("data/Logs/Palaveen10-Log.txt"); }
    juce::File Record() const { return m_home.getChildFile("data/lastSession.txt"); }

    bool WaitForLog(const juce::String& text, int seconds) const
    {
        for (int i = 0; i < seconds * 10; ++i)
        {
            if (Log().loadFileAsString().contains(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static juce::File Screenshot(const char* name)
    {
        const juce::File png = juce::File(PV_TEST_OUTPUT).getChildFile(name);
        png.deleteFile();
        juce::ChildProcess shot;
        if (shot.start(juce::StringArray{"/usr/bin/import", "-window", "root", png.getFullPathName()}))
            shot.waitForProcessToFinish(30000);
        return png;
    }

    juce::File m_home;
    std::vector<pid_t> m_started;
};

// The window is up and the audio device opened (its crash guard cleared).
constexpr const char* kWindowUp = "InitApplication - exit (ready)";
}

TEST_F(ProgramRun, OpensItsMainWindowAndQuitsThroughItsExitCommand)
{
    const pid_t pid = Start(m_home);
    ASSERT_TRUE(WaitForLog(kWindowUp, 60)) << Log().loadFileAsString();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const juce::File png = Screenshot("main-window.png");
    ASSERT_TRUE(png.existsAsFile());
    EXPECT_GT(png.getSize(), 2000);
    juce::ChildProcess identify;
    ASSERT_TRUE(identify.start(juce::StringArray{"/usr/bin/convert", png.getFullPathName(), "-format",
                                                 "%[fx:standard_deviation]", "info:"}));
    EXPECT_GT(identify.readAllProcessOutput().getDoubleValue(), 0.01) << "the window is drawn, not blank";

    EXPECT_EQ(Record().loadFileAsString(), "crashed = 1\r\nbacked up logs = 0\r\n") << "while it runs";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(pid, 30), 0);
    EXPECT_EQ(Record().loadFileAsString(), "crashed = 0\r\nbacked up logs = 1\r\n");
    const juce::String log = Log().loadFileAsString();
    EXPECT_TRUE(log.contains("Quit requested from outside: running Exit"));
    EXPECT_TRUE(log.contains("PalaveenMainWindow::Shutdown"));
    EXPECT_TRUE(log.contains("bye-bye"));
    EXPECT_FALSE(log.contains("The previous session did not end cleanly"));
    // The splash stood while the program started and went when the window showed.
    const int shown = log.indexOf("Splash screen shown");
    const int ready = log.indexOf(kWindowUp);
    const int closed = log.indexOf("Splash screen closed");
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, ready);
    EXPECT_GT(closed, ready);
    EXPECT_LT(closed, log.indexOf("OnSplashScreenDone - exit"));
}

// A project of an audio track with a sox-made clip and a MIDI track, written
// through the program's model in this process.
static std::string WriteSmallProject(const juce::File& folder)
{
    const std::string wav = folder.getChildFile("Tone.wav").getFullPathName().toStdString();
    if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 1 sine 330").c_str()) != 0)
        return {};
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = 44100;
    setup.format.wBitsPerSample = 16;
    setup.format.nBlockAlign = 4;
    setup.format.nAvgBytesPerSec = 44100 * 4;
    setup.bufferSize = 4410;
    CPCMMixer mixer(&setup);
    CUndoMgr undo(100);
    std::string path = folder.getChildFile("Opened.plv10").getFullPathName().toStdString();
    {
        CProject project;
        project.FilePreferences().bSaveProjectBackup = false;
        project.FilePreferences().defaultProjectFolder = folder.getFullPathName().toStdString();
        CProgramModel model(project, &mixer, undo);
        CTrack* audio = model.Editor().AddAudioTrack(0, false);
        if (audio == nullptr || AudioTracks().project->AddClipFromFile(audio, wav, 500.0, "Tone", false) == nullptr ||
            model.Editor().AddMIDITrack(1, false) == nullptr)
            return {};
        std::string error;
        if (!model.SaveProject(path, error))
            return {};
    }
    return path;
}

TEST_F(ProgramRun, OpensAProjectGivenOnItsCommandLineAndQuitsCleanly)
{
    const juce::File work = m_home.getChildFile("work");
    ASSERT_TRUE(work.createDirectory());
    const std::string project = WriteSmallProject(work);
    ASSERT_FALSE(project.empty());
    std::ifstream in(project, std::ios::binary);
    const std::vector<char> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    // An argument that starts with '/' is a switch: the project goes by a relative path.
    const std::string relative = std::filesystem::relative(project, std::filesystem::current_path()).string();
    const pid_t pid = Start(m_home, {relative});
    ASSERT_TRUE(WaitForLog(kWindowUp, 60)) << Log().loadFileAsString();
    ASSERT_TRUE(WaitForLog("the track list holds 2 tracks", 60)) << Log().loadFileAsString();
    EXPECT_TRUE(Screenshot("opened-project.png").existsAsFile());
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(pid, 30), 0);
    EXPECT_EQ(Record().loadFileAsString(), "crashed = 0\r\nbacked up logs = 1\r\n");
    const juce::String log = Log().loadFileAsString();
    EXPECT_FALSE(log.contains("Loading ") && log.contains(" failed: ")) << log;
    EXPECT_TRUE(log.contains("bye-bye"));
    std::ifstream after(project, std::ios::binary);
    EXPECT_EQ(written, std::vector<char>(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()))
        << "opening and quitting leave the file as it was";
}

TEST_F(ProgramRun, ASecondStartExitsAtOnceAndLeavesTheFirstAlone)
{
    const pid_t first = Start(m_home);
    ASSERT_TRUE(WaitForLog(kWindowUp, 60));
    const juce::String before = Log().loadFileAsString();
    const pid_t second = Start(m_home);
    EXPECT_EQ(WaitExit(second, 10), 0);
    EXPECT_EQ(kill(first, 0), 0) << "the first still runs";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const juce::String after = Log().loadFileAsString();
    EXPECT_TRUE(after.startsWith(before)) << "the second start wrote nothing into the first's log";
    EXPECT_EQ(after.indexOf("starting, build"), after.lastIndexOf("starting, build")) << "one start-up banner";
    EXPECT_EQ(Record().loadFileAsString(), "crashed = 1\r\nbacked up logs = 0\r\n");
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 30), 0);
}

TEST_F(ProgramRun, AStartAfterAKilledRunKeepsItsLogAndOffersRecovery)
{
    const pid_t first = Start(m_home);
    ASSERT_TRUE(WaitForLog(kWindowUp, 60));
    kill(first, SIGKILL);
    EXPECT_EQ(WaitExit(first, 10), -SIGKILL);
    EXPECT_EQ(Record().loadFileAsString(), "crashed = 1\r\nbacked up logs = 0\r\n");
    const juce::String killedLog = Log().loadFileAsString();

    // The project saved for recovery, as the crash handler leaves it.
    const juce::File recovery = m_home.getChildFile("data/Logs/Palaveen-CrashRecovery.plv10");
    ASSERT_TRUE(recovery.replaceWithText("RIFF"));
    const pid_t second = Start(m_home);
    // First the offer to send the crash report, then the recovery question.
    ASSERT_TRUE(WaitForLog("Message box CRASH_UploadTitle / CRASH_UploadBody", 60)) << Log().loadFileAsString();
    EXPECT_TRUE(Log().loadFileAsString().contains("The previous session did not end cleanly"));
    const juce::File crashCopy = m_home.getChildFile("data/Logs/Palaveen10-Crash.txt");
    ASSERT_TRUE(crashCopy.existsAsFile());
    EXPECT_EQ(crashCopy.loadFileAsString(), killedLog) << "the killed run's log is kept";
    EXPECT_TRUE(recovery.existsAsFile()) << "nothing is deleted before the user answers";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Screenshot("recovery-question.png").existsAsFile());
    kill(second, SIGKILL);
    WaitExit(second, 10);
}

TEST_F(ProgramRun, AFailedStartUpEndsWithANonZeroCode)
{
    // The per-user data folder cannot be made: "data" is a file.
    ASSERT_TRUE(m_home.getChildFile("data").replaceWithText("not a folder"));
    const pid_t pid = Start(m_home);
    EXPECT_EQ(WaitExit(pid, 30), 2);
}

TEST_F(ProgramRun, AFaultEndsThroughTheEngineCrashReportAndTheNextStartKeepsTheLog)
{
    const pid_t pid = Start(m_home);
    ASSERT_TRUE(WaitForLog(kWindowUp, 60));
    kill(pid, SIGSEGV);
    EXPECT_EQ(WaitExit(pid, 20), -SIGSEGV) << "a fault never ends with 0";
    EXPECT_TRUE(m_home.getChildFile("data/Logs/Palaveen10-Tonehub-Crash.dmp").existsAsFile());
    EXPECT_EQ(Record().loadFileAsString(), "crashed = 1\r\nbacked up logs = 0\r\n");

    const pid_t next = Start(m_home);
    ASSERT_TRUE(WaitForLog("The previous session did not end cleanly", 60));
    EXPECT_TRUE(m_home.getChildFile("data/Logs/Palaveen10-Crash.txt").existsAsFile());
    ASSERT_TRUE(WaitForLog(kWindowUp, 60));
    kill(next, SIGTERM);
    EXPECT_EQ(WaitExit(next, 30), 0);
}
