// Palaveen10: one instance at a time, start-up, JUCE's message loop, the
// shut-down in its fixed order and the fatal paths.
#include "CBrushCache.h"
#include "CommandTable.h"
#include "CrashRecord.h"
#include "DefaultDeviceList.h"
#include "EffectEditorWindows.h"
#include "GuiResources.h"
#include "InstanceLock.h"
#include "LogArchive.h"
#include "PalaveenMainWindow.h"
#include "ProgramModel.h"
#include "ChainPresetList.h"
#include "ProgramEditingEffectWindows.h"
#include "ProgramPreferences.h"
#include "StartupContinuation.h"
#include "StartupHelpers.h"
#include "UndoSets.h"

#include "CProject.h"
#include "EngineRenderBackend.h"
#include "CAllTracks.h"
#include "ProjectWindowInstall.h"
#include "TrackEffectViews.h"
#include "TrackViews.h"

#include "fileutil/Log.h"
#include "imagetools/CImageManager.h"
#include "menus/DropdownEditList.h"
#include "platform/folders.h"
#include "platform/win32/juce_bridge.h"
#include "skin/CursorManager.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CrashHandler.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/plugins/shell/ShellHostProcesses.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"
#include "utilities/SystemInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace
{
// Exit codes.
constexpr int kExitStartupFailed = 2;
constexpr int kExitFatal = 3;
constexpr int kExitNoDisplay = 4;
constexpr int kExitLockFailed = 5;

pvstart::ProgramFolders g_folders;
std::unique_ptr<CEffectEditorWindows> g_effectEditors;
// Stands while the program starts; goes when the main window shows.
std::unique_ptr<pvcontinue::SplashScreen> g_splash;
std::vector<std::string> g_arguments;
pvcmd::CommandTexts g_commandTexts;
CPCMMixer* g_pMixer = nullptr;
std::unique_ptr<CEngineRenderBackend> g_renderBackend;
std::unique_ptr<CProgramModel> g_pModel;
std::unique_ptr<CProgramEffectWindows> g_effectWindows;
juce::ScopedJuceInitialiser_GUI* g_pJuceInitialiser = nullptr;
juce::LookAndFeel_V4* g_pLookAndFeel = nullptr;
int g_nFontAdjust = 0;
std::vector<juce::Font> g_guiFonts;
HBRUSH g_greyBrushes[10] = {};
std::atomic<bool> g_quitRequested{false};
bool g_resetPrefs = false;
bool g_resetAudio = false;

void OnQuitSignal(int) { g_quitRequested.store(true); }

std::string ProgramText(const char* key) { return LoadLocalText(key); }

bool HasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (strcasecmp(argv[i], name) == 0)
            return true;
    return false;
}

void SetUpLanguage()
{
    std::string folder = g_folders.program + "/lang/";
    SetLanguageFolderLocation(folder.data());
    SetMasterLanguageFileFolder(folder.data());
    char language[64];
    std::snprintf(language, sizeof language, "%s", pvstart::Prefs().language.c_str());
    SetLanguage(language);
    char file[260];
    if (GetStringFileFromLanguage(language, kStringFileMain, file, false))
        SetStringFile(file);
    std::string backup = folder + "english.ini";
    SetBackupStringFile(backup.data());
    if (GetStringFileFromLanguage(language, kStringFileUtilities, file, false))
        OverrideUtilitiesStringFile(file);
    if (GetStringFileFromLanguage(language, kStringFileEngine, file, false))
        SetEngineStringFilePath(file);
    LogFmtA("Language %s, string file %s", language, GetStringFile());
}

void LoadFonts()
{
    char text[256];
    MyLoadString("FontAdjuster", text, sizeof text);
    g_nFontAdjust = pvstart::FontAdjustFromText("FontAdjuster", text);
    LogFmtA("Font adjustment %d", g_nFontAdjust);
    // The JUCE fonts of the interface; faces the system lacks fall back to its default.
    for (const pvstart::GuiFontRecipe& recipe : pvstart::kGuiFonts)
    {
        char face[256];
        MyLoadString(recipe.faceKey, face, sizeof face);
        const pvstart::GuiFont font = pvstart::MakeGuiFont(recipe, face, g_nFontAdjust);
        g_guiFonts.push_back(juce::Font(juce::String::fromUTF8(font.face.c_str()), static_cast<float>(font.height),
                                        (font.bold ? juce::Font::bold : 0) | (font.italic ? juce::Font::italic : 0)));
    }
    for (int i = 0; i < 10; ++i)
        g_greyBrushes[i] = GetBrushCache().GetSolidBrush(RGB(i * 10, i * 10, i * 10));
}

// The mixer's device searches for the default device list.
class MixerDeviceFinder : public pvstart::IDeviceFinder
{
public:
    explicit MixerDeviceFinder(CPCMMixer& mixer) : m_mixer(mixer) {}
    int FindASIODevice(const std::string& name, int index, bool sub) override
    {
        std::string copy = name;
        return m_mixer.FindASIODevice(copy.data(), index, sub);
    }
    int FindPlaybackDevice(int type, const std::string& name, int index, bool sub) override
    {
        std::string copy = name;
        return m_mixer.FindPlaybackDevice(static_cast<MixerDriverType>(type), copy.data(), index, sub);
    }
    int FindRecordingDevice(int type, const std::string& name, int index, bool sub) override
    {
        std::string copy = name;
        return m_mixer.FindRecordingDevice(static_cast<MixerDriverType>(type), copy.data(), index, sub);
    }
    int QueryNumPlaybackDevices(int type) override
    {
        return m_mixer.QueryNumPlaybackDevices(static_cast<MixerDriverType>(type));
    }
    int GetDefaultWaveRTPlaybackDevice() override { return m_mixer.GetDefaultWaveRTPlaybackDevice(); }
    void GetClosestWaveRTFormat(int output, pvstart::DevicePreferences& prefs) override
    {
        WAVEFORMATEX wished{};
        wished.wFormatTag = WAVE_FORMAT_PCM;
        wished.nChannels = static_cast<WORD>(prefs.waveRTChannels);
        wished.nSamplesPerSec = static_cast<DWORD>(prefs.waveRTSampleRate);
        wished.wBitsPerSample = static_cast<WORD>(prefs.waveRTBitsPerSample);
        const WAVEFORMATEX closest = m_mixer.GetClosestWaveRTFormat(output, wished, true, false);
        prefs.waveRTChannels = closest.nChannels;
        prefs.waveRTSampleRate = static_cast<int>(closest.nSamplesPerSec);
        prefs.waveRTBitsPerSample = closest.wBitsPerSample;
    }

private:
    CPCMMixer& m_mixer;
};

_tInitMixer MixerSetup(const pvstart::DevicePreferences& d, int device)
{
    _tInitMixer setup{};
    setup.device = static_cast<DWORD>(device < 0 ? 0 : device);
    setup.bufferCount = static_cast<DWORD>(d.buffers < 1 ? 8 : d.buffers);
    setup.format.wFormatTag = WAVE_FORMAT_PCM;
    setup.format.nChannels = 2;
    setup.format.nSamplesPerSec = static_cast<DWORD>(d.sampleRate);
    setup.format.wBitsPerSample = static_cast<WORD>(d.bitsPerSample);
    setup.format.nBlockAlign = static_cast<WORD>(2 * d.bitsPerSample / 8);
    setup.format.nAvgBytesPerSec = setup.format.nSamplesPerSec * setup.format.nBlockAlign;
    setup.bufferSize = static_cast<DWORD>(d.bufferSize == 0 ? 16384 : d.bufferSize);
    return setup;
}

// The crash guard around opening the audio device: set and written before,
// cleared and written after.
struct DeviceCrashGuard
{
    DeviceCrashGuard()
    {
        pvstart::Prefs().bAttemptToOpenDevice = true;
        pvstart::Prefs().WriteToRegistry();
    }
    ~DeviceCrashGuard()
    {
        pvstart::Prefs().bAttemptToOpenDevice = false;
        pvstart::Prefs().WriteToRegistry();
    }
};

bool InitApplication(int argc, char** argv)
{
    g_folders = pvstart::MakeProgramFolders();
    for (int i = 1; i < argc; ++i)
        g_arguments.emplace_back(argv[i]);
    if (g_folders.userData.empty())
    {
        std::fprintf(stderr, "Palaveen: the per-user data folder cannot be made.\n");
        return false;
    }

    // The record of the previous run decides whether its log is kept.
    const std::string previous = pvcrash::ReadSessionRecord(g_folders.userData);
    const std::string logPath = g_folders.logs + "/Palaveen10-Log.txt";
    const bool previousCrashed = pvcrash::RecordAsksForLogCopy(previous);
    if (previousCrashed)
    {
        const juce::File oldLog(logPath);
        if (oldLog.existsAsFile())
        {
            oldLog.copyFileTo(juce::File(g_folders.logs + "/Palaveen10-Crash.txt"));
            CopyLogFileToBackupFolder(logPath.c_str());
        }
    }
    pvcrash::WriteSessionRecord(g_folders.userData, pvcrash::SessionRecord::Running);

    LogInit(logPath.c_str(), true);
    Log(std::string(76, '*').c_str());
    LogFmtA("%s starting, build %d", pvstart::GetProgramNameAndVersion().c_str(),
            pvstart::BuildNumberFromVersionText(pvstart::ProgramVersionText()));
    Log(std::string(76, '*').c_str());
    if (previousCrashed)
        Log("The previous session did not end cleanly: its log was kept as Palaveen10-Crash.txt");

    g_resetPrefs = HasArgument(argc, argv, "/reset");
    g_resetAudio = HasArgument(argc, argv, "/resetaudio");
    if (!g_resetPrefs)
        pvstart::Prefs().ReadFromRegistry();
    else
        Log("/reset: every preference starts from its default");
    GetGlobalUndoManager().SetMaxUndos(100000);
    pvstart::ApplyDpiAwarenessPreference(pvstart::Prefs().bDisableDPIAwareness, [](const char* line) { Log(line); });

    SetUpLanguage();
    g_commandTexts.LoadCommandTexts([](const char* key) { return ProgramText(key); });
    LoadFonts();
    g_pLookAndFeel = new juce::LookAndFeel_V4(juce::LookAndFeel_V4::getDarkColourScheme());
    juce::LookAndFeel::setDefaultLookAndFeel(g_pLookAndFeel);
    g_splash = std::make_unique<pvcontinue::SplashScreen>(juce::String(pvstart::ProgramVersionText()));
    g_splash->ShowCentred();
    pv::win32::PumpMessages();
    Log("Splash screen shown");

    char engineFile[260] = {};
    char language[64];
    std::snprintf(language, sizeof language, "%s", pvstart::Prefs().language.c_str());
    GetStringFileFromLanguage(language, kStringFileEngine, engineFile, false);
    char effectsFile[260] = {};
    GetStringFileFromLanguage(language, kStringFileEngineSecond, effectsFile, false);
    if (SoundEngineStartup(nullptr, pvstart::Prefs().bUseHighPrioritySoundEngineThreads, engineFile, effectsFile) == 0)
    {
        Log("The sound engine did not start");
        return false;
    }
    ShellHostProcesses::InstallInEffectsFactory();

    pvstart::ProgramPreferences& prefs = pvstart::Prefs();
    if (prefs.bAttemptToOpenDevice)
    {
        prefs.bAttemptToOpenDevice = false;
        prefs.bFirstRun = false;
        if (ShowMessageBoxByKey("CRASH_ResetDevices", "CRASH_ResetDevicesTitle", 36) == 6)
            prefs.ResetAudioSettings();
        prefs.WriteToRegistry();
    }
    if (prefs.bAttemptToOpenReWire)
    {
        prefs.bAttemptToOpenReWire = false;
        if (ShowMessageBoxByKey("CRASH_ResetReWire", "CRASH_ResetReWireTitle", 36) == 6)
            prefs.bUseRewire = false;
        prefs.WriteToRegistry();
    }

    {
        DeviceCrashGuard guard;
        _tInitMixer setup = MixerSetup(prefs.devices, prefs.devices.mixWaveOutput);
        g_pMixer = new CPCMMixer(&setup, false);
        g_pMixer->SetBuildNumber(pvstart::BuildNumberFromVersionText(pvstart::ProgramVersionText()));
        if (prefs.bFirstRun || g_resetAudio)
        {
            MixerDeviceFinder finder(*g_pMixer);
            pvstart::ReadDefaultDeviceList(
                [](const std::string& key) {
                    char value[256];
                    std::string path = g_folders.program + "/palaveen-defdev.ini";
                    MyLoadString(key.c_str(), value, sizeof value, path.data(), true);
                    return std::string(value);
                },
                finder, CPUSpeed(), prefs.devices, [](const std::string& line) { Log(line.c_str()); });
        }
        _tInitMixer init = MixerSetup(prefs.devices, prefs.devices.mixWaveOutput);
        g_pMixer->InitPlayback(&init);
        g_pMixer->InitRecording(&init);
    }

    g_pProject = new CProject();
    GetGlobalUndoManager().SetDirtyStatusCallback(
        [](int dirty, void*) {
            // The project's auto-save follows the modified state.
            if (g_pProject != nullptr)
                g_pProject->SetModified(dirty != 0);
            if (g_pMainWindow != nullptr)
                g_pMainWindow->UpdateTitle();
        },
        nullptr);

    g_pMainWindow = new PalaveenMainWindow(*g_pProject, g_commandTexts);
    // The toolkit's skin, cursors and settings, before the window builds its toolkit objects.
    static CImageManager toolkitImages;
    const juce::File skinFile = FindProgramDataFile("palrez/skins/dark/palskin.ini");
    GetCursorManager().LoadCursors();
    if (!InitGuiToolkitFromSkinFile(skinFile, &toolkitImages, &g_pMainWindow->CommandManager(), &GetCursorManager()))
        LogFmtA("Unable to load the skin '%s'", skinFile.getFullPathName().toRawUTF8());
    UseCustomDropdownForEditDrops();
    g_pProject->SetActivityProbe({nullptr, nullptr, [] { return g_pMainWindow != nullptr && g_pMainWindow->IsFileActivityShown(); }});
    // Mix-downs go through the engine's render worker; the project asks and reports through message boxes.
    g_renderBackend = std::make_unique<CEngineRenderBackend>(g_pMixer);
    g_pProject->SetMixer(g_pMixer);
    g_pProject->SetRenderBackend(g_renderBackend.get());
    ProjectUserHooks hooks;
    hooks.ask = [](const char* body, const char* title, unsigned flags, const std::string& detail) {
        return ShowMessageBoxByKeyFmt(body, title, flags, detail.c_str());
    };
    hooks.openWithShell = [](const std::string& path) {
        juce::File(juce::String::fromUTF8(path.c_str())).startAsProcess();
    };
    g_pProject->SetUserHooks(std::move(hooks));
    // Effects open their editors in windows of their own.
    g_effectEditors = std::make_unique<CEffectEditorWindows>();
    AudioTracks().editors = g_effectEditors.get();
    // The tracks' headers and bodies (with their effect strips), before any track is made.
    InstallEffectChainViews(InstallTrackViews());
    // The tracks, markers and the services of the app folders, before the window builds its panes.
    g_pModel = std::make_unique<CProgramModel>(*g_pProject, g_pMixer, GetGlobalUndoManager());
    g_pModel->SetErrorPresenter([](const char* titleKey, const std::string& body) {
        ShowMessageBoxByKeyFmt("ProgramModel_ErrorBody", titleKey, 48, body.c_str());
    });
    // The effect-chain presets: the user's own before the program's.
    g_pModel->ChainPresets().SetUserFolder(g_folders.userData + "/Chain Presets/");
    g_pModel->ChainPresets().RefreshMetaPresets();
    // The effect windows the project's editing rebuilds.
    g_effectWindows = std::make_unique<CProgramEffectWindows>(*g_effectEditors, g_pModel->Editor());
    // The arrangement window's panes over the model's track list.
    ProjectWindowServices windowServices;
    windowServices.mixer = g_pMixer;
    windowServices.editor = &g_pModel->Editor();
    windowServices.markers = g_pModel->RulerMarkers();
    windowServices.undo = &GetGlobalUndoManager();
    windowServices.loopRange = &g_pModel->LoopRange();
    windowServices.punchRange = &g_pModel->PunchRange();
    windowServices.handleCommand = [](int id) {
        return g_pMainWindow != nullptr && g_pMainWindow->HandleCommand(id, pvcmd::InvocationMethod::Menu);
    };
    InstallProjectWindowPanes(*g_pProject, g_pModel->AllTracks(), windowServices);
    const bool windowReady = g_pMainWindow->Init();
    if (windowReady)
    {
        // New projects greet the user with the start-project dialog.
        g_pMainWindow->InstallStartProjectDialog(g_folders.commonData + "/Templates");
        // The device is opened under the same crash guard as its set-up.
        DeviceCrashGuard guard;
        const pvstart::DevicePreferences& d = prefs.devices;
        const int device = d.mixDeviceType == 1 ? d.mixASIODevice
                           : d.mixDeviceType == 2 ? std::max(0, d.mixWaveRTOutput)
                                                  : std::max(0, d.mixWaveOutput);
        if (!g_pMixer->SetMixerDriverType(static_cast<MixerDriverType>(d.mixDeviceType), device, d.mixWaveRTLatency,
                                          false, 0, true))
            LogFmtA("Unable to open the audio device (driver type %d, device %d)", d.mixDeviceType, device);
        g_pMixer->OpenMidiDevice(-1);
    }
    Log(geteuid() == 0 ? "**** USER is in ADMIN MODE!!!****" : "User is NOT in admin mode.");
    LogFmtA("InitApplication - exit (%s)", windowReady ? "ready" : "failed");
    return windowReady;
}

// Shut-down in its fixed order; the lock is the caller's and is released last.
void ShutdownApplication()
{
    g_splash.reset();
    Log("Before unitializing globals");
    pvstart::Prefs().WriteToRegistry();
    GetGlobalUndoManager().SetDirtyStatusCallback(nullptr, nullptr);
    // Effect editors close while their effects still stand.
    g_effectWindows.reset();
    if (g_effectEditors != nullptr)
    {
        g_effectEditors->CloseAll();
        AudioTracks().editors = nullptr;
        g_effectEditors.reset();
    }
    // The window's panes go before the track list they show; then the model
    // lets go of the tracks while the project and the engine still stand.
    if (g_pModel != nullptr)
        g_pModel->AllTracks().SetContainers(nullptr, nullptr);
    if (g_pProject != nullptr)
        g_pProject->SetWindowPanes(nullptr);
    g_pModel.reset();
    delete g_pProject;
    g_pProject = nullptr;
    g_renderBackend.reset();
}
}

bool TakeQuitRequest() { return g_quitRequested.exchange(false); }

int ConfirmAndUploadLogs()
{
    const std::vector<std::string> files = pvcrash::ListFilesToUpload(GetLogFilePath());
    std::string list = ProgramText("UploadLogsConfirm_Body") + "\n";
    for (const std::string& file : files)
        list += "\n  " + file;
    const int answer = ShowMessageBoxByKey("UploadLogsConfirm_Body", "UploadLogsConfirm_Title", 36, list);
    if (answer != 6)
        return answer;
    if (!pvcrash::IsUsableUploadHost(pvstart::Prefs().crashReportHost))
    {
        ShowMessageBoxByKey("UploadLogs_NoHost", "UploadLogsConfirm_Title", 64);
        return answer;
    }
    if (pvcrash::ZipUpLogs(GetLogFilePath(), [](const std::string& line) { Log(line.c_str()); }) < 0)
    {
        ShowMessageBoxByKey("UploadLogs_ZipFailed", "UploadLogsConfirm_Title", 16);
        return answer;
    }
    // Posting belongs to the online store's client, which is not built yet.
    ShowMessageBoxByKey("UploadLogs_NotAvailable", "UploadLogsConfirm_Title", 64);
    return answer;
}

const std::vector<std::string>& ProgramArguments() { return g_arguments; }

bool OfferCrashRecovery(const std::function<bool(const std::string&)>& load)
{
    const juce::File recovery(g_folders.userData + "/Logs/Palaveen-CrashRecovery.plv10");
    if (!recovery.existsAsFile())
        return false;
    Log("Crash recovery project found");
    if (ShowMessageBoxByKey("CRASH_UploadBody", "CRASH_UploadTitle", 36) == 6)
        ConfirmAndUploadLogs();
    if (ShowMessageBoxByKey("CRASH_RecoverProjectAbridged", "CRASH_RecoverProjectTitle", 36) != 6)
    {
        // Declined: the file goes.
        recovery.deleteFile();
        Log("Crash recovery declined");
        return false;
    }
    if (load(recovery.getFullPathName().toStdString()))
    {
        recovery.deleteFile();
        Log("Crash recovery project loaded");
        return true;
    }
    // A copy that did not load is kept, under a time-stamped name, for a later try.
    const juce::String stamp = juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    const juce::File kept = recovery.getSiblingFile("Palaveen-CrashRecovery-" + stamp + ".plv10");
    recovery.moveFileTo(kept);
    LogFmtA("Crash recovery project could not be loaded; kept as %s", kept.getFullPathName().toRawUTF8());
    ShowMessageBoxByKey("CRASH_RecoveryKept", "CRASH_RecoverProjectTitle", 48);
    return false;
}

// A C++ exception reached the top: save what can be saved and tell the user.
void OnFatalException()
{
    g_splash.reset();
    if (!LoggingNow())
    {
        LogStringsInMemory();
        LogOn(1);
        SaveLogStringsInMemory(0);
    }
    Log("Crash dump: not available here (the engine's crash report covers faults)");
    LogCurrentMemory();
    if (g_pMixer != nullptr)
    {
        try
        {
            g_pMixer->Close();
        }
        catch (...)
        {
            Log("Exception attempting to close mixer.");
        }
    }
    std::string base = g_folders.logs;
    if (!juce::File(base + "/Palaveen10-Log.txt").copyFileTo(juce::File(base + "/Palaveen10-Crash.txt")))
    {
        base = g_folders.userData;
        juce::File(base + "/Palaveen10-Log.txt").copyFileTo(juce::File(base + "/Palaveen10-Crash.txt"));
    }
    // Only the program's own window is captured, never the desktop.
    if (g_pMainWindow != nullptr)
    {
        const juce::Image shot = g_pMainWindow->createComponentSnapshot(g_pMainWindow->getLocalBounds(), true, 1.0f);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.9f);
        const juce::File file(base + "/Palaveen10-Crash.jpg");
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (out.openedOk() && shot.isValid())
            jpeg.writeImageToStream(shot, out);
    }
    // Saving projects belongs to the project file subsystem: not saved.
    std::string message = ProgramText("CRASH_UnableToSaveProj");
    char module[MAX_PATH] = {};
    GetCrashModule(module, sizeof module);
    if (module[0] != 0)
        message = std::string("The crash occurred in ") + module + "\n\n" + message;
    const std::string logInfo = LoadTextFmt("CRASH_LogFileInfo", base.c_str());
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        ShowMessageBoxByKeyFmt("CRASH_Text", "CRASH_Title", 48, message.c_str(), logInfo.c_str());
    LogDeinit();
    pvcrash::WriteSessionRecord(g_folders.userData, pvcrash::SessionRecord::CrashHandled);
}

int main(int argc, char** argv)
{
    pvstart::InstanceLock lock;
    const std::string runtime = pvstart::RuntimeFolder();
    const pvstart::InstanceLock::Result locked =
        runtime.empty() ? pvstart::InstanceLock::Result::Failed : lock.Acquire(runtime + "/Palaveen_Mutex.lock");
    if (locked == pvstart::InstanceLock::Result::HeldElsewhere)
        return 0;
    if (locked == pvstart::InstanceLock::Result::Failed)
    {
        std::fprintf(stderr, "Palaveen: the single-instance lock in %s cannot be taken.\n", runtime.c_str());
        return kExitLockFailed;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
    {
        std::fprintf(stderr, "Palaveen needs a display (DISPLAY is not set).\n");
        return kExitNoDisplay;
    }

    struct sigaction quit{};
    quit.sa_handler = OnQuitSignal;
    sigemptyset(&quit.sa_mask);
    sigaction(SIGTERM, &quit, nullptr);
    sigaction(SIGINT, &quit, nullptr);
    // Faults on the main thread: the engine's report in the log folder, then
    // the process ends; the start record stays and the next start keeps the log.
    InstallEngineSETranslator();

    int exitCode = 0;
    try
    {
        g_pJuceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        if (!InitApplication(argc, argv))
        {
            g_splash.reset();
            Log("Start-up failed");
            LogDeinit();
            return kExitStartupFailed;
        }
        Log("Flushing denormals to zero.");
        _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
        _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0)
        {
            files.rlim_cur = std::min<rlim_t>(std::max<rlim_t>(files.rlim_cur, 8192), files.rlim_max);
            setrlimit(RLIMIT_NOFILE, &files);
        }
        juce::MessageManager::callAsync([] {
            Log("OnSplashScreenDone - enter");
            g_splash.reset();
            Log("Splash screen closed");
            if (g_pMainWindow != nullptr)
                g_pMainWindow->ContinueStartup();
            Log("OnSplashScreenDone - exit");
        });
        juce::MessageManager::getInstance()->runDispatchLoop();

        // Shut-down, in order; the instance lock goes last.
        ShutdownApplication();
        if (g_pMixer != nullptr)
        {
            g_pMixer->CloseMidiDevices();
            g_pMixer->Close();
        }
        delete g_pMixer;
        g_pMixer = nullptr;
        delete g_pMainWindow;
        g_pMainWindow = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        delete g_pLookAndFeel;
        g_pLookAndFeel = nullptr;
        SoundEngineShutdown();
        delete g_pJuceInitialiser;
        g_pJuceInitialiser = nullptr;
        Log("Palaveen says bye-bye, farewell - till next time. :)");
        LogDeinit();
        pvcrash::WriteSessionRecord(g_folders.userData, pvcrash::SessionRecord::CleanExit);
    }
    catch (const std::exception& e)
    {
        LogFmtA("*** Fatal Exception {%s} caught.", e.what());
        OnFatalException();
        exitCode = kExitFatal;
    }
    catch (const char* text)
    {
        LogFmtA("*** Fatal Exception {%s} caught.", text != nullptr ? text : "");
        OnFatalException();
        exitCode = kExitFatal;
    }
    catch (...)
    {
        Log("*** Fatal Exception caught.");
        OnFatalException();
        exitCode = kExitFatal;
    }
    lock.Release();
    return exitCode;
}
