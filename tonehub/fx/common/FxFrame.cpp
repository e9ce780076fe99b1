#include "FxFrame.h"

#include "platform/resources.h"
#include "platform/win32/wingdi.h"
#include "tonehub/effects/CEffectPresetPersistance.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CIniFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fxframe
{
namespace
{
// One copy per loaded module: each module links the frame on its own.
char gTextBuffer[256] = {};
char gStringFile[260] = {};

bool LookUp(const char* file, const char* key, char* out, int size)
{
    CIniFileReader ini;
    if (file[0] == 0 || !ini.Init(file, false) || !ini.KeyExists("Strings", key))
        return false;
    ini.GetString("Strings", key, key, out, static_cast<unsigned>(size));
    return true;
}

const char* IdentityText(const char* stem, const char* suffix)
{
    char key[96];
    std::snprintf(key, sizeof(key), "%s%s", stem, suffix);
    GetEffectString(key, gTextBuffer, sizeof(gTextBuffer));
    return gTextBuffer;
}
} // namespace

void SetModuleStringFile(const char* path)
{
    std::snprintf(gStringFile, sizeof(gStringFile), "%s", path ? path : "");
}

void GetEffectString(const char* key, char* out, int size)
{
    if (key == nullptr || out == nullptr || size < 1)
        return;
    char folder[260] = {};
    EffectsFactory::GetInstance()->GetEffectsPath(folder);
    char own[300] = {};
    if (folder[0] != 0)
        std::snprintf(own, sizeof(own), "%sefxstrings.ini", folder);
    if (gStringFile[0] == 0)
    {
        if (folder[0] == 0)
            return;
        std::snprintf(gStringFile, sizeof(gStringFile), "%s", own);
    }
    if (LookUp(gStringFile, key, out, size))
        return;
    // A host strings file without the effects' keys: the module's own file.
    if (own[0] != 0 && std::strcmp(own, gStringFile) != 0 && LookUp(own, key, out, size))
        return;
    std::snprintf(out, static_cast<size_t>(size), "%s", key);
}

juce::String AnsiToString(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return {};
    return juce::String::fromUTF8(text);
}

bool StringToAnsi(const juce::String& text, char* out, int size)
{
    if (out == nullptr || size < 1)
        return false;
    const char* utf8 = text.toRawUTF8();
    const size_t length = std::strlen(utf8);
    size_t keep = std::min(length, static_cast<size_t>(size - 1));
    // Never cut a character in two.
    while (keep > 0 && keep < length && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80)
        --keep;
    std::memcpy(out, utf8, keep);
    out[keep] = 0;
    out[size - 1] = 0;
    return keep == length;
}

juce::Uuid UuidFromGUID(const GUID& g)
{
    std::uint8_t b[16];
    b[0] = static_cast<std::uint8_t>(g.Data1 >> 24);
    b[1] = static_cast<std::uint8_t>(g.Data1 >> 16);
    b[2] = static_cast<std::uint8_t>(g.Data1 >> 8);
    b[3] = static_cast<std::uint8_t>(g.Data1);
    b[4] = static_cast<std::uint8_t>(g.Data2 >> 8);
    b[5] = static_cast<std::uint8_t>(g.Data2);
    b[6] = static_cast<std::uint8_t>(g.Data3 >> 8);
    b[7] = static_cast<std::uint8_t>(g.Data3);
    std::memcpy(b + 8, g.Data4, 8);
    return juce::Uuid(b);
}

GUID GUIDFromUuid(const juce::Uuid& uuid)
{
    const std::uint8_t* b = uuid.getRawData();
    GUID g{};
    g.Data1 = (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) | b[3];
    g.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    g.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

float CurrentMixerRate(CAudioEffect* effect)
{
    const _sndGlobals globals = effect->GetSoundEngineGlobal();
    if (globals.mixer == nullptr)
        return 44100.0f;
    const DWORD rate = globals.mixer->GetFormat().nSamplesPerSec;
    // Rates the delay lines can hold; anything else is a damaged format.
    return rate >= 1000 && rate <= 768000 ? static_cast<float>(rate) : 44100.0f;
}

double ClampValue(double value, double lo, double hi, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    if (lo > hi)
        std::swap(lo, hi);
    return std::min(std::max(value, lo), hi);
}

void GetSliderControlPosition(HWND dialog, int id, POINT& origin, SIZE& size)
{
    RECT r{};
    HWND placeholder = GetDlgItem(dialog, id);
    GetWindowRect(placeholder, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(dialog, &corner);
    origin.x = corner.x - 14;
    origin.y = corner.y - 9;
    size.cx = (r.right - r.left) + 19;
    size.cy = (r.bottom - r.top) + 9;
}

// --- Life cycle and identity ---------------------------------------------------------------

CBuiltInEffect::CBuiltInEffect(const EffectInfo& info)
    : mInfo(info), mSampleRate(CurrentMixerRate(this)), mRecord(static_cast<size_t>(info.recordSize), 0)
{
    mPresetStore = new CEffectPresetPersistance(this, 1.0f);
}

CBuiltInEffect::~CBuiltInEffect()
{
    delete mPresetStore;
    DestroyGuiWindow();
    for (HBITMAP* b : {&mBackground, &mThumb, &mThumbSecond})
        if (*b)
        {
            DeleteObject(*b);
            *b = nullptr;
        }
}

const char* CBuiltInEffect::GetEffectName()
{
    return IdentityText(mInfo.keyStem, "Title");
}

const char* CBuiltInEffect::GetEffectTipName()
{
    return IdentityText(mInfo.keyStem, "Tip");
}

const char* CBuiltInEffect::GetEffectDescription()
{
    return IdentityText(mInfo.keyStem, "Description");
}

const char* CBuiltInEffect::GetEffectManufacturer()
{
    GetEffectString("EFX_Manufacturer", gTextBuffer, sizeof(gTextBuffer));
    return gTextBuffer;
}

void CBuiltInEffect::SetOverrideStringFile(char* path)
{
    SetModuleStringFile(path);
}

// --- Processing (audio thread) -------------------------------------------------------------

void CBuiltInEffect::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive())
    {
        ZeroMetering();
        return;
    }
    if (buffer == nullptr)
        return;
    const int frames = buffer->GetNumSamples();
    if (frames <= 0)
        return;
    float* samples = buffer->GetInternalBuffer();
    if (samples == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        ProcessFrames(samples, frames);
    }
    ProcessMeteringInterlacedBuffer(samples, frames, static_cast<int>(mSampleRate));
    AddRecordableBuffer(samples, &mMidiEvents, static_cast<unsigned>(frames), ID(), false);
}

void CBuiltInEffect::Process(std::vector<_tabuffer*>& buffers)
{
    if (!isActive())
        return;
    std::lock_guard<std::mutex> guard(mStateLock);
    for (_tabuffer* b : buffers)
        if (b && b->data && b->frames > 0)
            ProcessFrames(b->data, b->frames);
}

void CBuiltInEffect::SkipBuffer(int frames, double)
{
    if (!IsRecordableSourceArmed() || frames <= 0)
        return;
    if (mScratchSize < frames)
    {
        auto* zeros = static_cast<float*>(std::calloc(static_cast<size_t>(frames), sizeof(float)));
        if (zeros == nullptr)
            return;
        std::free(mScratch);
        mScratch = zeros;
        mScratchSize = frames;
    }
    AddRecordableBuffer(mScratch, mScratch, &mReturnedMidiEvents, static_cast<unsigned>(frames), ID(), false);
}

// --- Settings -----------------------------------------------------------------------------

std::vector<double> CBuiltInEffect::DefaultValues() const
{
    const int count = (mInfo.recordSize - kValuesOffset) / 8;
    return std::vector<double>(mInfo.defaults, mInfo.defaults + count);
}

void* CBuiltInEffect::RetrieveCurrentSettings(int& size)
{
    std::fill(mRecord.begin(), mRecord.end(), 0);
    std::vector<double> values(static_cast<size_t>((mInfo.recordSize - kValuesOffset) / 8));
    GetValues(values.data());
    std::memcpy(mRecord.data() + kValuesOffset, values.data(), values.size() * 8);
    size = mInfo.recordSize;
    return mRecord.data();
}

void CBuiltInEffect::ApplyRecordValues(std::vector<double>& values)
{
    const std::vector<double> defaults = DefaultValues();
    for (size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            values[i] = defaults[i];
    SetValues(values.data());
    if (mDialog)
        SetSlidersToValue();
}

bool CBuiltInEffect::RestoreSettings(void* data, int size)
{
    if (data == nullptr || size < mInfo.recordSize)
        return false;
    std::vector<double> values(static_cast<size_t>((mInfo.recordSize - kValuesOffset) / 8));
    std::memcpy(values.data(), static_cast<const std::uint8_t*>(data) + kValuesOffset, values.size() * 8);
    ApplyRecordValues(values);
    return true;
}

bool CBuiltInEffect::SaveSettings(juce::ValueTree& tree, const char* name, GUID guid)
{
    int size = 0;
    auto* record = static_cast<const std::uint8_t*>(RetrieveCurrentSettings(size));
    if (record == nullptr || size < mInfo.recordSize)
        return false;
    tree.setProperty("PresetName", AnsiToString(name), nullptr);
    tree.setProperty("PresetGUID", UuidFromGUID(guid).toDashedString(), nullptr);
    const int count = (mInfo.recordSize - kValuesOffset) / 8;
    for (int i = 0; i < count; ++i)
    {
        double v;
        std::memcpy(&v, record + kValuesOffset + i * 8, 8);
        tree.setProperty(mInfo.valueKeys[i], v, nullptr);
    }
    return true;
}

bool CBuiltInEffect::RestoreSettingsV2(const juce::ValueTree& tree)
{
    if (!tree.isValid())
        return false;
    std::vector<std::uint8_t> record(static_cast<size_t>(mInfo.recordSize), 0);
    auto* header = reinterpret_cast<SettingsHeader*>(record.data());
    if (tree.hasProperty("PresetName"))
        StringToAnsi(tree.getProperty("PresetName").toString(), header->name, kNameBytes);
    if (tree.hasProperty("PresetGUID"))
        header->guid = GUIDFromUuid(juce::Uuid(tree.getProperty("PresetGUID").toString()));
    // A missing or unreadable value keeps the effect's default.
    std::vector<double> values = DefaultValues();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const juce::var v = tree.getProperty(mInfo.valueKeys[i]);
        if (v.isDouble() || v.isInt() || v.isInt64() || v.isBool())
            values[i] = static_cast<double>(v);
        else if (v.isString() && v.toString().trim().containsOnly("0123456789.-+eE") && v.toString().isNotEmpty())
            values[i] = v.toString().getDoubleValue();
    }
    std::memcpy(record.data() + kValuesOffset, values.data(), values.size() * 8);
    return RestoreSettings(record.data(), mInfo.recordSize);
}

// --- Automatable parameters --------------------------------------------------------------------

char* CBuiltInEffect::GetAutoParameterName(int index)
{
    if (index < 0 || index >= mInfo.parameterCount)
        return nullptr;
    const ParameterInfo& p = mInfo.parameters[index];
    if (p.localised)
        GetEffectString(p.name, mNameBuffer, sizeof(mNameBuffer));
    else
        std::snprintf(mNameBuffer, sizeof(mNameBuffer), "%s", p.name);
    return mNameBuffer;
}

float CBuiltInEffect::GetAutoParameterValue(int index)
{
    if (index < 0 || index >= mInfo.parameterCount)
        return 0.0f;
    return GetParameterValue(index);
}

float CBuiltInEffect::GetAutoParameterMin(int index)
{
    return index < 0 || index >= mInfo.parameterCount ? 0.0f : mInfo.parameters[index].minimum;
}

float CBuiltInEffect::GetAutoParameterMax(int index)
{
    return index < 0 || index >= mInfo.parameterCount ? 1.0f : mInfo.parameters[index].maximum;
}

void CBuiltInEffect::SetAutoParameter(int index, float value)
{
    if (index < 0 || index >= mInfo.parameterCount || !std::isfinite(value))
        return;
    const ParameterInfo& p = mInfo.parameters[index];
    SetParameterValue(index, static_cast<float>(ClampValue(value, p.minimum, p.maximum, p.minimum)));
    if (mDialog)
    {
        SetSlidersToValue();
        OnSliderChanged();
    }
}

// --- Editor -----------------------------------------------------------------------------------------

HWND CBuiltInEffect::ShowGUI(HWND parent)
{
    if (mDialog)
        return mDialog;
    if (GetHMODULE() == nullptr)
        return nullptr;
    // Resources are found by the address the module is loaded at.
    mDialog = CreateDialogParamA(pv::ThisModule(), MAKEINTRESOURCEA(static_cast<WORD>(mInfo.dialogId)), parent,
                                 GUIDialogProc, reinterpret_cast<LPARAM>(this));
    return mDialog;
}

void CBuiltInEffect::DestroyGuiWindow()
{
    if (mDialog == nullptr)
        return;
    HWND dialog = mDialog;
    mDialog = nullptr;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    DestroyWindow(dialog);
}

void CBuiltInEffect::LoadThumbs(int thumb, int second)
{
    HMODULE module = pv::ThisModule();
    if (mBackground == nullptr)
        mBackground = LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(mInfo.backgroundId)));
    if (mThumb == nullptr)
        mThumb = LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(thumb)));
    if (mThumbSecond == nullptr)
        mThumbSecond = LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(second)));
}

int CBuiltInEffect::FindSlider(const CEffectSlider* sliders, int count, HWND window)
{
    for (int i = 0; i < count; ++i)
        if (window != nullptr && sliders[i].getHWND() == window)
            return i;
    return -1;
}

void CBuiltInEffect::CreateSlider(CEffectSlider& slider, int placeholder, int minimum, int maximum, bool vertical)
{
    POINT origin{};
    SIZE size{};
    GetSliderControlPosition(mDialog, placeholder, origin, size);
    slider.create(pv::ThisModule(), mDialog, origin.x, origin.y, size.cx, size.cy, mThumb, mThumbSecond);
    slider.setRange(minimum, maximum);
    slider.setVertical(vertical);
    if (vertical)
        slider.setThumbSize(17, 27);
    else
        slider.setThumbSize(27, 17);
}

void CBuiltInEffect::SetLabel(int id, const char* key, bool colon)
{
    char text[128];
    GetEffectString(key, text, sizeof(text));
    if (colon)
    {
        const size_t n = std::strlen(text);
        if (n + 1 < sizeof(text))
        {
            text[n] = ':';
            text[n + 1] = 0;
        }
    }
    SetDlgItemTextA(mDialog, id, text);
}

float CBuiltInEffect::ReadEdit(int id)
{
    char text[129] = {};
    GetDlgItemTextA(mDialog, id, text, 128);
    return static_cast<float>(std::atof(text));
}

void CBuiltInEffect::WriteEdit(int id, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    SetDlgItemTextA(mDialog, id, text);
}

void CBuiltInEffect::WriteEditInt(int id, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    SetDlgItemTextA(mDialog, id, text);
}

void CBuiltInEffect::PostRepaintText()
{
    if (mDialog)
        PostMessageA(mDialog, WM_USER, 0, 0);
}

INT_PTR CBuiltInEffect::HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(dialog, &ps);
        if (mBackground)
        {
            BITMAP info{};
            GetObjectA(mBackground, sizeof(info), &info);
            RECT client{};
            GetClientRect(dialog, &client);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, mBackground);
            StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(dialog, &ps);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL)
        {
            EndDialog(dialog, id);
            return 1;
        }
        return OnCommand(id, HIWORD(wParam)) ? 1 : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    {
        OnSliderChanged();
        HWND slider = reinterpret_cast<HWND>(lParam);
        const int index = SliderParameter(slider);
        if (mCallback && index >= 0)
            mCallback->Automate(this, index, GetAutoParameterValue(index));
        return 0;
    }
    case WM_USER:
        PaintSliderText();
        return 1;
    case WM_DESTROY:
        if (mDialog == dialog)
            mDialog = nullptr;
        return 0;
    default:
        return 0;
    }
}

INT_PTR CALLBACK GUIDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, static_cast<LONG_PTR>(lParam));
        auto* effect = reinterpret_cast<CBuiltInEffect*>(lParam);
        if (effect)
        {
            effect->AttachDialog(dialog);
            effect->OnInitDialog();
        }
        return 1;
    }
    auto* effect = reinterpret_cast<CBuiltInEffect*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (effect == nullptr)
        return 0;
    return effect->HandleDialogMessage(dialog, message, wParam, lParam);
}
} // namespace fxframe
